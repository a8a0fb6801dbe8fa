/*
 * Finds a near match by filling a table of edit counts for each known name whose length is close
 * enough, keeping the lowest count, and wrapping the winner as text to append to a message.
 */
#include "platform/object/NameSuggestion.h"

#include <algorithm>
#include <cctype>

namespace patrol {

namespace {

char folded(char c) {
    // tolower is undefined for negative values other than EOF, which a plain char can hold.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Edits that turn `a` into `b`, adjacent swaps counting as one (optimal string alignment).
std::size_t editDistance(std::string_view a, std::string_view b) {
    const std::size_t n = a.size(), m = b.size();
    // d[i][j] is the cost of turning the first i letters of a into the first j of b.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t change = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // For "ab" and "ba" this lowers the last cell from 2 to 1.
            if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
                folded(a[i - 2]) == folded(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

} // namespace

std::string closestName(std::string_view wanted, const std::vector<std::string>& known) {
    if (wanted.size() > maxSuggestedLength) return {};
    const std::size_t allowed = wanted.size() / 3;
    std::string best;
    // One above the limit, so a distance of exactly `allowed` still passes; on a tie the earlier
    // name stays.
    std::size_t bestDistance = allowed + 1;
    for (const std::string& name : known) {
        // Each letter more or fewer is an edit: a name that much longer or shorter is too far.
        const std::size_t apart =
            name.size() > wanted.size() ? name.size() - wanted.size() : wanted.size() - name.size();
        // This also bounds the table: 128 letters wanted admit names up to 170.
        if (apart > allowed) continue;
        const std::size_t distance = editDistance(wanted, name);
        if (distance < bestDistance && distance < std::max(wanted.size(), name.size())) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

std::string didYouMean(std::string_view wanted, const std::vector<std::string>& known) {
    const std::string closest = closestName(wanted, known);
    return closest.empty() ? std::string() : " (did you mean \"" + closest + "\"?)";
}

} // namespace patrol

// patrol-store-crash: two processes write one preference store at once and are killed again and
// again; every write either saw reported saved must survive. Usage:
//   patrol-store-crash [--kills N] [--seed S]      (N: at least 2, default 1000)
#include "engine/ScratchFolder.h"
#include "tests/sqlite/KillRounds.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    unsigned long kills = 1000;
    unsigned long seed = 20240611;
    // Options come in pairs, so the step is two. A name without a value leaves end null, which the
    // check below refuses.
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        char* end = nullptr;
        const unsigned long value = i + 1 < argc ? std::strtoul(argv[i + 1], &end, 10) : 0;
        const bool known = option == "--kills" || option == "--seed";
        // strtoul stops at the first character it cannot use, so "12x" leaves end at the x and is
        // refused instead of being read as 12.
        if (end == nullptr || *end != '\0' || !known ||
            (option == "--kills" && (value < 2 || value > 1000000))) {
            std::fprintf(stderr, "usage: %s [--kills N (2 to 1000000)] [--seed S]\n", argv[0]);
            return 2;
        }
        (option == "--kills" ? kills : seed) = value;
    }
    const patrol::ScratchFolder folder("patrol-store-crash");
    if (folder.path().empty()) {
        std::fprintf(stderr, "patrol-store-crash: cannot make a temporary folder\n");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    // Two kills make one round, rounded up so that an odd number is not cut short: 1001 gives 501
    // rounds. The upper limit of 1000000 gives 500000, which fits an int.
    const patrol::testing::KillRoundsResult result =
        patrol::testing::runKillRounds(folder.path() / "preferences.sqlite3",
                                       static_cast<int>((kills + 1) / 2), static_cast<unsigned>(seed));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d kills of two writers, %llu acknowledged writes, %llu lost, %.1f s\n", result.kills,
                static_cast<unsigned long long>(result.acknowledged),
                static_cast<unsigned long long>(result.lost), seconds);
    if (!result.failure.empty()) std::printf("failed: %s\n", result.failure.c_str());
    // A run that stopped with a failure exits with 1 even if no write was lost. Bad arguments exit
    // with 2, so a script can tell them apart.
    return result.failure.empty() && result.lost == 0 ? 0 : 1;
}

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

// The known name that `wanted` most likely misspells: the closest by edits (a letter added, left
// out, changed, or two letters swapped), ignoring case, when it is close enough to be a slip
// rather than another name: at most one edit for every three letters of `wanted` (so a name of two
// letters gets no suggestion but one that differs only in case), and never the whole of it.
// Empty when no name is that close, and for a name longer than maxSuggestedLength, which is no
// slip of a name a person typed (the edits of two names cost the product of their lengths).
inline constexpr std::size_t maxSuggestedLength = 128;
std::string closestName(std::string_view wanted, const std::vector<std::string>& known);

// " (did you mean \"GamePlay\"?)" for the closest name, or nothing: for the end of a message.
std::string didYouMean(std::string_view wanted, const std::vector<std::string>& known);

} // namespace patrol

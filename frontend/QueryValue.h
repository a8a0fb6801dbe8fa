#pragma once

#include <string>
#include <string_view>

namespace patrol {

// `text` made safe as the value of a web address's query parameter: letters, digits and "-._~" stay,
// every other byte becomes %XX (upper-case hex), so "a b&c" gives "a%20b%26c".
std::string queryValue(std::string_view text);

} // namespace patrol

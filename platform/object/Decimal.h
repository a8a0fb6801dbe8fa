#pragma once

#include <string>
#include <string_view>

namespace patrol {

// Numbers as decimal text, the same on every standard library and in every locale: what the
// timeline, traces and messages print and what scenarios and the command line read.

// The shortest text that reads back as the same number: 0.1f shows as "0.1", not "0.100000001".
// Plain notation ("1250", "0.5") unless the exponent form is shorter ("1e-05", "1.5e+10"); "inf",
// "-inf" and "nan" for the values that are not finite.
std::string shortestDecimal(float value);
std::string shortestDecimal(double value);

// Reads all of `text` as a finite decimal number: an optional '-', digits with an optional '.'
// among or after them, and an optional exponent ("e-3", "E+12"). The nearest double goes into
// `value`. False, leaving `value` alone, for anything else: a leading '+' or space, hexadecimal,
// "inf" or "nan", text after the number, or a number beyond the type's range (a float's: 1e39 is
// refused; its nearest float, rounded once from the text).
bool parseDecimal(std::string_view text, double& value);
bool parseDecimal(std::string_view text, float& value);

} // namespace patrol

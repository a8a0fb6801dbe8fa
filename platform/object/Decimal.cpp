#include "platform/object/Decimal.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace patrol {

namespace {

// A finite non-zero number as its significant digits and the power of ten of the first one:
// 1250 is {"125", 3}, 0.05 is {"5", -2}.
struct Digits {
    std::string digits;
    int exponent = 0;
};

// The C library's conversions are correctly rounded wherever the game runs (glibc, musl, bionic),
// but its decimal point follows the locale. Text without one, "125e1", reads the same everywhere.
template <typename Number> Number readUnpointed(const std::string& digitsAndExponent) {
    if constexpr (sizeof(Number) == sizeof(float))
        return std::strtof(digitsAndExponent.c_str(), nullptr);
    else
        return std::strtod(digitsAndExponent.c_str(), nullptr);
}

// `count` significant digits of `magnitude`, correctly rounded: printf's "%.*e" lays out
// "d.ddde+XX", with whatever point the locale has.
Digits roundedDigits(double magnitude, int count) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", count - 1, magnitude);
    Digits result;
    const char* c = text;
    for (; *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9') result.digits += *c;
    result.exponent = std::atoi(c + 1);
    while (result.digits.size() > 1 && result.digits.back() == '0')
        result.digits.pop_back();
    return result;
}

template <typename Number> Digits shortestDigits(Number magnitude, int mostDigits) {
    for (int count = 1;; ++count) {
        Digits candidate = roundedDigits(magnitude, count);
        const int power = candidate.exponent - static_cast<int>(candidate.digits.size()) + 1;
        if (count == mostDigits ||
            readUnpointed<Number>(candidate.digits + 'e' + std::to_string(power)) == magnitude)
            return candidate;
    }
}

// Plain notation, or the exponent form where it is shorter (plain on a tie), as printf lays them. A
// whole number in plain notation shows all its digits exactly, 34714208 rather than 34714210: the
// same length, and what printf and the standard library's own formatting print.
template <typename Number> std::string laidOut(Number magnitude, const Digits& number, bool negative) {
    const auto& d = number.digits;
    const int count = static_cast<int>(d.size());
    const int e = number.exponent;
    std::string plain;
    if (e >= count - 1) {
        char whole[400]; // the largest double has 309 digits
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
        plain = whole;
    } else if (e >= 0)
        plain =
            d.substr(0, static_cast<std::size_t>(e + 1)) + '.' + d.substr(static_cast<std::size_t>(e + 1));
    else
        plain = "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d;
    std::string scientific = d.substr(0, 1);
    if (count > 1) scientific += '.' + d.substr(1);
    const int power = std::abs(e);
    scientific += e < 0 ? "e-" : "e+";
    if (power < 10) scientific += '0';
    scientific += std::to_string(power);
    const std::string& shorter = scientific.size() < plain.size() ? scientific : plain;
    return negative ? '-' + shorter : shorter;
}

template <typename Number> std::string shortest(Number value, int mostDigits) {
    if (std::isnan(value)) return "nan";
    const bool negative = std::signbit(value);
    if (std::isinf(value)) return negative ? "-inf" : "inf";
    if (value == 0) return negative ? "-0" : "0";
    const Number magnitude = std::fabs(value);
    return laidOut(magnitude, shortestDigits(magnitude, mostDigits), negative);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string shortestDecimal(float value) {
    return shortest(value, 9);
}
std::string shortestDecimal(double value) {
    return shortest(value, 17);
}

namespace {

template <typename Number> bool parse(std::string_view text, Number& value) {
    std::size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    // The digits without the point, and how many of them came after it.
    std::string digits;
    long fractionDigits = 0;
    bool sawDigit = false, sawPoint = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (isDigit(c)) {
            sawDigit = true;
            if (digits.empty() && c == '0') {
                if (sawPoint) ++fractionDigits;
                continue;
            }
            digits += c;
            if (sawPoint) ++fractionDigits;
        } else if (c == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    if (!sawDigit) return false;
    long exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool negativeExponent = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        if (at == text.size() || !isDigit(text[at])) return false;
        // Past a hundred thousand every number is zero or beyond range; stop counting there.
        for (; at < text.size() && isDigit(text[at]); ++at)
            if (exponent < 100000) exponent = exponent * 10 + (text[at] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    if (at != text.size()) return false;
    if (digits.empty()) {
        value = negative ? -Number(0) : Number(0);
        return true;
    }
    errno = 0;
    const Number read = readUnpointed<Number>(digits + 'e' + std::to_string(exponent - fractionDigits));
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return false;
    value = negative ? -read : read;
    return true;
}

} // namespace

bool parseDecimal(std::string_view text, double& value) {
    return parse(text, value);
}
bool parseDecimal(std::string_view text, float& value) {
    return parse(text, value);
}

} // namespace patrol

#pragma once

#include <string_view>

namespace patrol {

enum class LogLevel { Info, Error };

// The platform log. Every line is one event; callers never add a trailing newline.
class Log {
public:
    virtual ~Log() = default;
    virtual void write(LogLevel level, std::string_view text) = 0;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
};

} // namespace patrol

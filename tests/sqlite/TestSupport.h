/*
 * Gives the store tests a log that remembers its lines, a folder that lasts as long as its object,
 * and helpers that read, overwrite and name a database's files as raw bytes, without going through
 * SQLite.
 */
#pragma once

#include "platform/services/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace patrol::testing {

// Keeps every line so tests can tell what the store reported and how many times.
class CaptureLog : public Log {
public:
    // The text is copied because a view may not outlive the call.
    void write(LogLevel level, std::string_view text) override {
        m_lines.emplace_back(level, std::string(text));
    }

    std::vector<std::string> errors() const {
        std::vector<std::string> result;
        for (const auto& [level, text] : m_lines)
            if (level == LogLevel::Error) result.push_back(text);
        return result;
    }
    void clear() { m_lines.clear(); }

private:
    std::vector<std::pair<LogLevel, std::string>> m_lines;
};

// A fresh directory per test, removed with everything in it afterwards.
class TempDirectory {
public:
    TempDirectory() {
        // mkdtemp replaces the six X characters in place, so the path is known only after it
        // returns.
        std::string pattern = (std::filesystem::temp_directory_path() / "patrol-prefs-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDirectory() {
        std::error_code ignored;
        // A test may have taken away write permission, and the entries could then not be deleted.
        // Errors go to a code because a destructor must not throw.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the folder while the other object still used it.
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The suffix joins the file name itself, as SQLite names its side files: "a.sqlite3" becomes
// "a.sqlite3-wal". The / operator would make a child path instead.
inline std::filesystem::path withWal(std::filesystem::path file) {
    return file += "-wal";
}
inline std::filesystem::path withShm(std::filesystem::path file) {
    return file += "-shm";
}

} // namespace patrol::testing

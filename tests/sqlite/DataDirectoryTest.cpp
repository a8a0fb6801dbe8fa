/*
 * Checks which folder defaultDataDirectory() picks for different values of XDG_DATA_HOME and HOME.
 * Each table row sets or clears both variables through scoped guards, compares the path, and lets
 * the guards put the environment back before the next row.
 */
#include "engine/sqlite/DataDirectory.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace patrol {
namespace {

// Sets or clears one environment variable for the scope of a test case and restores it afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        // Copied into a string because the setenv or unsetenv below may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        // No old value means the variable was unset, which differs from being set to an empty
        // string, so it is removed again.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(DataDirectoryTest, FollowsTheDesktopConventionsAndFallsBackToTheWorkingDirectory) {
    const struct {
        const char* name;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"XDG_DATA_HOME wins over HOME", "/srv/data", "/home/ann", "/srv/data/patrol"},
        {"HOME when XDG_DATA_HOME is unset", nullptr, "/home/ann", "/home/ann/.local/share/patrol"},
        {"an empty XDG_DATA_HOME counts as unset", "", "/home/ann", "/home/ann/.local/share/patrol"},
        {"a relative XDG_DATA_HOME is ignored", "data", "/home/ann", "/home/ann/.local/share/patrol"},
        {"neither variable set", nullptr, nullptr, "patrol-data"},
        {"an empty HOME counts as unset", nullptr, "", "patrol-data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(defaultDataDirectory(), std::filesystem::path(c.expected));
    }
}

} // namespace
} // namespace patrol

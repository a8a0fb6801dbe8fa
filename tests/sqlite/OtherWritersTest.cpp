#include "engine/sqlite/SqlitePreferenceStore.h"
#include "tests/sqlite/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace patrol {
namespace {

using testing::TempDirectory;
using Write = PreferenceStore::Write;

// In a forked child nothing of the test framework may run: the exit code says how it went.
class CountingLog : public Log {
public:
    void write(LogLevel level, std::string_view) override { m_errors += level == LogLevel::Error; }
    int errors() const { return m_errors; }

private:
    int m_errors = 0;
};

enum ChildExit { Clean = 0, NotWritable = 3, LeftUnsaved = 4, OpenReported = 5, WrongRead = 6 };

// A game: `count` writes of its own keys, each followed by a frame's keepUp(), then the last save. Its
// frames run as fast as the machine goes, so the other writers' locks may outlast what it counts as a
// second of frames and be reported; the open, though, must find nothing to report.
[[noreturn]] void playGame(const std::filesystem::path& file, const std::string& prefix, int count,
                           int startFd) {
    if (startFd >= 0) {
        char go = 0;
        if (::read(startFd, &go, 1) < 0) _exit(NotWritable);
    }
    CountingLog log;
    auto store = SqlitePreferenceStore::open(file, log);
    if (!store->isPersistent()) _exit(NotWritable);
    if (log.errors() > 0) _exit(OpenReported);
    for (int i = 0; i < count; ++i) {
        // Each key twice, the second value the one that must stay.
        store->setInt(prefix + std::to_string(i % 50), -i);
        store->setInt(prefix + std::to_string(i % 50), i);
        if (store->getInt(prefix + std::to_string(i % 50)) != i) _exit(WrongRead);
        store->keepUp();
    }
    store->saveWaiting(std::chrono::seconds(2));
    _exit(store->waiting() > 0 ? LeftUnsaved : Clean);
}

int exitCodeOf(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Two copies of the game and the prefs tool write one store at the same time: nothing is lost and
// nothing waits at the end.
TEST(OtherWritersTest, TwoGamesAndThePrefsToolWritingAtOnceLoseNothing) {
    TempDirectory directory;
    const std::filesystem::path file = directory.path() / "preferences.sqlite3";
    CountingLog setupLog;
    SqlitePreferenceStore::open(file, setupLog)->setInt("TotalCash", 0);

    std::vector<pid_t> games;
    for (const char* prefix : {"a", "b"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) playGame(file, prefix, 400, -1);
        games.push_back(child);
    }
    // The tool as `patrol prefs set-int` runs it: open, one write, the last save, close.
    CountingLog toolLog;
    for (int i = 0; i < 60; ++i) {
        auto tool = SqlitePreferenceStore::open(file, toolLog);
        tool->setInt("tool" + std::to_string(i), i);
        tool->setInt("TotalCash", i * 10);
        tool->saveWaiting(std::chrono::seconds(2));
        EXPECT_EQ(tool->waiting(), 0u) << "tool write " << i;
    }
    for (pid_t game : games)
        EXPECT_EQ(exitCodeOf(game), Clean);
    EXPECT_EQ(toolLog.errors(), 0);

    CountingLog log;
    auto store = SqlitePreferenceStore::open(file, log);
    for (const char* prefix : {"a", "b"})
        for (int key = 0; key < 50; ++key)
            EXPECT_EQ(store->getInt(prefix + std::to_string(key)), 350 + key) << prefix << key;
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(store->getInt("tool" + std::to_string(i)), i);
    EXPECT_EQ(store->getInt("TotalCash"), 590);
    EXPECT_EQ(log.errors(), 0);
}

// Two games started at the same moment on a store that does not exist yet: both open it for writing
// and both keep every write.
TEST(OtherWritersTest, TwoGamesStartedTogetherOnAFreshStoreBothSave) {
    TempDirectory directory;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::filesystem::path file = directory.path() / std::to_string(round) / "preferences.sqlite3";
        int startPipe[2];
        ASSERT_EQ(::pipe(startPipe), 0);
        std::vector<pid_t> games;
        for (const char* prefix : {"a", "b"}) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(startPipe[1]);
                playGame(file, prefix, 10, startPipe[0]);
            }
            games.push_back(child);
        }
        ::close(startPipe[0]);
        ::close(startPipe[1]); // both read end-of-file at once: the start
        for (pid_t game : games)
            EXPECT_EQ(exitCodeOf(game), Clean);

        CountingLog log;
        auto store = SqlitePreferenceStore::open(file, log);
        for (const char* prefix : {"a", "b"})
            for (int key = 0; key < 10; ++key)
                EXPECT_EQ(store->getInt(prefix + std::to_string(key)), key) << prefix << key;
    }
}

} // namespace
} // namespace patrol

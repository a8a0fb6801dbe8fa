#include "engine/sqlite/SqlitePreferenceStore.h"
#include "tests/sqlite/TestSupport.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace patrol {
namespace {

using testing::CaptureLog;
using ::testing::IsEmpty;
using testing::TempDirectory;

// In the forked child nothing of the test framework may run; any surprise ends the child with a code the
// parent can tell apart from the kill it expects.
class ChildLog : public Log {
public:
    void write(LogLevel level, std::string_view) override {
        if (level == LogLevel::Error) _exit(3);
    }
};

[[noreturn]] void writeUntilKilled(const std::filesystem::path& file, int first, int ackFd) {
    ChildLog log;
    auto store = SqlitePreferenceStore::open(file, log);
    if (!store->isPersistent()) _exit(4);
    for (int i = first;; ++i) {
        store->setInt("k" + std::to_string(i), i);
        if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
    }
}

bool readAck(int fd, int& index) {
    char* out = reinterpret_cast<char*>(&index);
    std::size_t got = 0;
    while (got < sizeof index) {
        const ssize_t n = ::read(fd, out + got, sizeof index - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::string integrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return verdict;
}

// Kills a writing process at random points, opening included, and checks that every write the process saw
// return is still there and that the file is sound.
TEST(PreferenceStoreCrashTest, EveryAcknowledgedWriteSurvivesTheProcessBeingKilled) {
    TempDirectory directory;
    const std::filesystem::path file = directory.path() / "preferences.sqlite3";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> acksBeforeKill(0, 60);
    int nextKey = 0;

    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            writeUntilKilled(file, nextKey, pipeFds[1]);
        }
        close(pipeFds[1]);

        const int wanted = acksBeforeKill(random);
        int lastAcked = nextKey - 1;
        bool childAlive = true;
        for (int n = 0; n < wanted && childAlive; ++n) {
            int index = 0;
            childAlive = readAck(pipeFds[0], index);
            if (childAlive) {
                EXPECT_EQ(index, lastAcked + 1);
                lastAcked = index;
            }
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child ended on its own, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        ASSERT_EQ(integrityCheck(file), "ok");
        CaptureLog log;
        auto store = SqlitePreferenceStore::open(file, log);
        ASSERT_THAT(log.errors(), IsEmpty());
        for (int i = 0; i <= lastAcked; ++i)
            ASSERT_EQ(store->getInt("k" + std::to_string(i)), i) << "k" << i;
        // Writes in flight at the kill may or may not have landed, but none may hold a wrong value.
        for (const auto& entry : store->entries())
            ASSERT_EQ(std::get<std::int32_t>(entry.value), std::stoi(entry.key.substr(1))) << entry.key;
        ASSERT_GE(store->entries().size(), static_cast<std::size_t>(lastAcked + 1));
        nextKey = lastAcked + 1;
    }
    EXPECT_GT(nextKey, 500);
}

} // namespace
} // namespace patrol

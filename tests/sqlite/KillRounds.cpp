/*
 * Forks two writer processes per round that fill one store, kills both after a random number of
 * acknowledgements and then checks the file from the parent. Each writer sends the index of a
 * saved key down its own pipe, and the parent records it in a Writer, whose lastAcked carries over
 * to the next round. Once both children are reaped, the file must pass SQLite's integrity check
 * and, opened through the store, hold the acknowledged keys with their values. The first failure
 * ends the run and is returned in the result.
 */
#include "tests/sqlite/KillRounds.h"

#include "engine/sqlite/SqlitePreferenceStore.h"

#include <array>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <random>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace patrol::testing {

namespace {

constexpr std::array<char, 2> writerNames = {'a', 'b'};

// In the forked child nothing of the test framework may run.
class QuietLog : public Log {
public:
    void write(LogLevel, std::string_view) override {}
};

// Writer 'a' stores 12 under "a12", so the right value can be told from the key alone.
std::string keyOf(char writer, int index) {
    return std::string(1, writer) + std::to_string(index);
}

// Acknowledges each write on the pipe only once the store has it on disk.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& file, char writer, int first, int ackFd) {
    QuietLog log;
    auto store = SqlitePreferenceStore::open(file, log);
    for (int i = first;; ++i) {
        if (store->setInt(keyOf(writer, i), i) == PreferenceStore::Write::Waiting)
            while (store->waiting() > 0)
                store->saveWaiting(std::chrono::milliseconds(100));
        // A pipe write this small is atomic, so the parent cannot receive half a number. _exit
        // skips the exit handlers inherited from the test process.
        if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
    }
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
    // A failed open can still hand back a connection that must be closed; closing null does
    // nothing.
    sqlite3_close(db);
    return verdict;
}

struct Writer {
    pid_t pid = -1;
    int ackFd = -1;
    int next = 0;       // first key of this round
    int lastAcked = -1; // over all rounds
    // Set by the kill or by the end of the pipe; from then on its pipe is no longer polled in this
    // round.
    bool killed = false;
};

} // namespace

KillRoundsResult runKillRounds(const std::filesystem::path& file, int rounds, unsigned seed) {
    KillRoundsResult result;
    // The seed repeats the drawn counts and kill order, not the exact moment at which a kill
    // lands.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> acksBeforeFirstKill(0, 80);
    std::uniform_int_distribution<int> acksBetweenKills(0, 20);
    std::array<Writer, writerNames.size()> writers;

    for (int round = 0; round < rounds && result.failure.empty(); ++round) {
        for (std::size_t w = 0; w < writers.size(); ++w) {
            // The parent closes its write end before the next fork, so a child holds the only one
            // for its pipe and its death shows as end-of-file.
            int fds[2];
            if (::pipe(fds) != 0) return result.failure = "no pipe", result;
            const pid_t child = ::fork();
            if (child < 0) return result.failure = "no fork", result;
            if (child == 0) {
                ::close(fds[0]);
                // Goes on after the last acknowledged key. The previous child may already have
                // saved that next key unseen; it is written again with the same value.
                writeUntilKilled(file, writerNames[w], writers[w].lastAcked + 1, fds[1]);
            }
            ::close(fds[1]);
            writers[w].pid = child;
            writers[w].ackFd = fds[0];
            writers[w].killed = false;
        }

        // Reads acknowledgements from both until `count` more arrived or both are gone.
        auto readAcks = [&](int count) {
            // One pass can read from both writers, so the count may go from 1 to -1.
            while (count > 0) {
                std::array<pollfd, writerNames.size()> polls{};
                for (std::size_t w = 0; w < writers.size(); ++w)
                    polls[w] = {writers[w].killed ? -1 : writers[w].ackFd, POLLIN, 0};
                // Five seconds without news, or a poll error, ends the wait early; the kills and
                // checks still follow. A descriptor of -1 is skipped by poll.
                if (::poll(polls.data(), polls.size(), 5000) <= 0) return;
                bool any = false;
                for (std::size_t w = 0; w < writers.size(); ++w) {
                    if ((polls[w].revents & (POLLIN | POLLHUP)) == 0) continue;
                    int index = 0;
                    if (::read(writers[w].ackFd, &index, sizeof index) !=
                        static_cast<ssize_t>(sizeof index)) {
                        writers[w].killed = true; // the child ended; waitpid tells how
                        continue;
                    }
                    any = true;
                    // Indexes must arrive without gaps: after 5 only 6 is right, and 7 is a
                    // failure.
                    if (index != writers[w].lastAcked + 1 && result.failure.empty())
                        result.failure = "writer acknowledged " + std::to_string(index) + " after " +
                                         std::to_string(writers[w].lastAcked);
                    writers[w].lastAcked = index;
                    ++result.acknowledged;
                    --count;
                }
                if (!any && writers[0].killed && writers[1].killed) return;
            }
        };

        const std::size_t first = random() % writers.size();
        readAcks(acksBeforeFirstKill(random));
        for (std::size_t n = 0; n < writers.size(); ++n) {
            Writer& writer = writers[(first + n) % writers.size()];
            ::kill(writer.pid, SIGKILL);
            writer.killed = true;
            // The first victim is already marked as killed, so these acknowledgements come from
            // the survivor.
            if (n + 1 < writers.size()) readAcks(acksBetweenKills(random));
        }
        for (Writer& writer : writers) {
            int status = 0;
            ::waitpid(writer.pid, &status, 0);
            ::close(writer.ackFd);
            ++result.kills;
            // Only death by SIGKILL is expected. A writer that exited earlier is reported with its
            // exit code, or -1 if another signal ended it.
            if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) && result.failure.empty())
                result.failure = "a writer ended on its own, exit code " +
                                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        if (!result.failure.empty()) break;

        const std::string verdict = integrityCheck(file);
        if (verdict != "ok") {
            result.failure = "round " + std::to_string(round) + ": integrity check says " + verdict;
            break;
        }
        QuietLog log;
        auto store = SqlitePreferenceStore::open(file, log);
        if (!store->isPersistent()) {
            result.failure = "round " + std::to_string(round) + ": the store did not open for writing";
            break;
        }
        // Starts at key 0, so writes acknowledged in earlier rounds are checked again.
        for (std::size_t w = 0; w < writers.size(); ++w)
            for (int i = 0; i <= writers[w].lastAcked; ++i)
                if (store->getInt(keyOf(writerNames[w], i)) != i) ++result.lost;
        // Writes in flight at the kill may or may not have landed, but none may hold a wrong value.
        for (const auto& entry : store->entries())
            if (std::get<std::int32_t>(entry.value) != std::stoi(entry.key.substr(1))) ++result.lost;
        if (result.lost > 0) result.failure = "round " + std::to_string(round) + ": acknowledged writes lost";
    }
    return result;
}

} // namespace patrol::testing

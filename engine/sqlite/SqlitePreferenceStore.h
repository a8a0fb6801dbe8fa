#pragma once

#include "platform/services/Log.h"
#include "platform/services/PreferenceStore.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace patrol {

// Preferences kept in one SQLite file. Reads never touch the disk: every value is mirrored in memory
// from the moment the store opens, and the mirror takes in what other programs (a second copy of the
// game, `patrol prefs`) commit before each write, and at the first keepUp() after every twentieth of
// a second of real time, so their changes show within a tenth of a second however fast the frames
// come. Each write is its own transaction, so a write reported Saved survives the game process being
// killed.
//
// The store never throws and never stops the game. What it cannot save now (a full disk, a read-only
// folder, a lock another program holds, a file it may not open) it keeps in memory, in order, and
// saves as soon as it can; the file stays where it is and the game goes on with what it could read.
// Only a damaged file is moved aside (never deleted), and the fresh store starts with every entry that
// could still be read from it. Everything is reported on the log, which must outlive the store. One
// store belongs to one thread.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    // The real time that paces the look for other programs' changes; tests step one by hand.
    using WallClock = std::function<std::chrono::steady_clock::time_point()>;

    // `file` may be ":memory:" for a store that lasts as long as the object. A path that is there but
    // is not a regular file (a folder, a pipe) is never handed to SQLite: it counts as damaged.
    static std::unique_ptr<SqlitePreferenceStore> open(const std::filesystem::path& file, Log& log,
                                                       WallClock clock = std::chrono::steady_clock::now);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::int32_t getInt(std::string_view key) const override;
    float getFloat(std::string_view key) const override;
    Write setInt(std::string_view key, std::int32_t value) override;
    Write setFloat(std::string_view key, float value) override;
    Write deleteKey(std::string_view key) override;

    std::vector<Entry> entries() const override;
    Write reset() override;

    bool isSaved(std::string_view key) const override;
    std::size_t waiting() const override { return m_waiting.size(); }
    Health health() const override;
    std::vector<Change> keepUp() override;
    std::vector<Change> saveWaiting(std::chrono::milliseconds patience) override;

    // True while writes go to a file: false for ":memory:", and while the store can only read its file
    // or has no file at all.
    bool isPersistent() const;
    // False when not even reading the file was possible: the game started without its saved values.
    bool hasReadFile() const { return m_access != Access::None; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    using Mirror = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    struct DatabaseCloser {
        void operator()(sqlite3* db) const noexcept;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const noexcept;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    enum class Access { ReadWrite, ReadOnly, None };
    enum class Mode { ReadWrite, ReadOnly, Immutable };
    struct Connection;
    struct Failure;
    class Opening;

    SqlitePreferenceStore(std::filesystem::path file, Log& log, WallClock clock);

    static bool connect(const std::filesystem::path& file, Mode mode, int lockWaitMs, Connection& connection,
                        Failure& failure);
    static int loadRows(sqlite3* db, Mirror& mirror, std::string& firstBadKey);
    static Mirror salvage(const std::filesystem::path& file);
    void openFile();
    bool moveAside(std::filesystem::path& aside, std::error_code& error);
    void startFresh(const Failure& damage);
    void readWithoutWriting(const Failure& failure);
    void adopt(Connection&& connection, Access access);
    bool reconnect(int lockWaitMs);

    Write write(Change change);
    bool applyToMirror(const Change& change);
    void keepWaiting(Change change);
    void refreshIfChanged();
    bool execute(sqlite3_stmt* statement, const Change& change);
    bool commitOne(const Change& change);
    bool commitWaiting(int lockWaitMs);
    bool runSql(const char* sql);
    void noteFailure();
    std::vector<Change> catchUp(int lockWaitMs);
    void startTrouble(std::string reason, std::string_view firstChange);
    void reportTrouble();
    std::string lastError() const;
    std::string describe(const Failure& failure) const;

    std::filesystem::path m_file;
    Log& m_log;
    Access m_access = Access::None;
    Mirror m_mirror;
    // Changes not on disk yet, oldest first, at most one per key; a Clear can only be the first.
    std::vector<Change> m_waiting;
    // Why writes do not reach the disk now; empty while they do.
    std::string m_trouble;
    bool m_troubleReported = false;
    std::string m_firstUnsaved; // the change that met the trouble first, in words
    // What SQLite said of the last write that failed.
    int m_lastCode = 0;
    std::string m_lastMessage;
    long long m_dataVersion = 0;
    WallClock m_clock;
    // The next keepUp() at or after this asks SQLite whether another program wrote; the first does.
    std::chrono::steady_clock::time_point m_nextLook{};
    // keepUp() calls to let pass before the next try, and how many it let pass last time.
    int m_retryCountdown = 0;
    int m_retryInterval = 0;
    bool m_reportedBadRow = false;

    // Declared after the database so the statements are finalized before it closes.
    Database m_db;
    Statement m_upsert;
    Statement m_delete;
    Statement m_deleteAll;
    Statement m_dataVersionQuery;
};

} // namespace patrol

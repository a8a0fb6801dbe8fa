#include "engine/sqlite/SqlitePreferenceStore.h"

#include "platform/object/StandardLibrary.h"
#include "platform/object/Text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace patrol {

namespace {

constexpr int kindInt = 0;
constexpr int kindFloat = 1;

// At start-up a second copy of the game may be creating or opening the same file; a moment's wait
// is better than starting without the saved progress. SQLite gives up at once, without waiting,
// where two openers would otherwise wait for each other, so the whole open is tried again too.
constexpr int openLockWaitMilliseconds = 100;
constexpr int openAttempts = 10;
// Another program holds the write lock for microseconds. A write never waits longer than this, so a
// stuck lock cannot hold up a frame: what does not get through waits for a later keepUp().
constexpr int writeLockWaitMilliseconds = 5;
// keepUp() calls between tries while writes fail: doubling up to about a second of frames.
constexpr int longestRetryInterval = 64;
// Asking SQLite whether another program wrote takes file locks, a microsecond or more, which headless
// frames of a few microseconds cannot spare. keepUp() asks at its first call once this much real time
// has passed since it last asked, so another program's change shows within that and one frame: every
// third frame at 60 frames a second, every few thousand headless. Writes ask every time.
constexpr std::chrono::milliseconds lookInterval{50};

// SQLite stores a NaN as NULL, so a NULL float is allowed and reads back as NaN. The checks keep hand edits
// made with the sqlite3 shell from writing values the game cannot read back.
constexpr std::string_view tableSql =
    "CREATE TABLE preferences ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL, "
    "value, "
    "CHECK ((kind = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647) "
    "OR (kind = 1 AND typeof(value) IN ('real', 'null')))"
    ") WITHOUT ROWID";

bool sameBits(const PreferenceStore::Value& a, const PreferenceStore::Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* ai = std::get_if<std::int32_t>(&a)) return *ai == std::get<std::int32_t>(b);
    return bitCast<std::uint32_t>(std::get<float>(a)) == bitCast<std::uint32_t>(std::get<float>(b));
}

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    result += std::string(suffix);
    return result;
}

bool existsAtAll(const std::filesystem::path& path) {
    std::error_code error;
    // symlink_status so that a dangling link still counts as something in the way.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

constexpr std::string_view companionSuffixes[] = {"", "-wal", "-shm"};

// SQLite would wait for ever on a pipe and cannot open a folder, so what stands at the path, or at
// its journal's, must be a regular file (or nothing yet) before SQLite sees it. Empty when it is.
std::string notAFile(const std::filesystem::path& file) {
    if (file == ":memory:") return {};
    for (std::string_view suffix : companionSuffixes) {
        std::error_code error;
        // `none`: the type could not be learnt (a folder on the way that may not be searched), which
        // SQLite reports in its own words.
        using enum std::filesystem::file_type;
        const auto type = std::filesystem::status(withSuffix(file, suffix), error).type();
        if (type != not_found && type != regular && type != none)
            return suffix.empty() ? "it is not a file"
                                  : "its journal " + inQuotes(std::string(suffix)) + " is not a file";
    }
    return {};
}

// Only these say something about the file itself. Everything else (a full disk, an I/O error, a lock,
// a missing permission) is a problem of the machine that a fresh file would have as well, and moving
// the file aside would only hide the player's progress behind it.
bool isDamage(int code) {
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

bool isLock(int code) {
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// A file: URI for the path, so that "?" or "%" in a folder name stay part of the name.
std::string fileUri(const std::filesystem::path& file, std::string_view query) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

std::optional<PreferenceStore::Value> decodeValue(sqlite3_stmt* row) {
    const int kind = sqlite3_column_type(row, 1) == SQLITE_INTEGER ? sqlite3_column_int(row, 1) : -1;
    const int valueType = sqlite3_column_type(row, 2);
    if (kind == kindInt && valueType == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(row, 2);
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(value);
    } else if (kind == kindFloat && valueType == SQLITE_NULL) {
        return std::numeric_limits<float>::quiet_NaN();
    } else if (kind == kindFloat && valueType == SQLITE_FLOAT) {
        // Narrowing a double beyond the float range is undefined, so only what a float wrote passes.
        const double value = sqlite3_column_double(row, 2);
        if (!std::isfinite(value) || std::fabs(value) <= std::numeric_limits<float>::max())
            return static_cast<float>(value);
    }
    return std::nullopt;
}

std::string columnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
                           : std::string();
}

std::string entriesText(std::size_t count, std::string_view kind) {
    return std::to_string(count) + " " + std::string(kind) + (count == 1 ? "entry" : "entries");
}

// SQLite's reports on a damaged file run over several lines; a log line holds one, and a short one.
std::string oneLine(std::string_view text) {
    constexpr std::size_t longest = 160;
    std::string line;
    for (const char c : text) {
        const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (space && (line.empty() || line.back() == ' ')) continue;
        line += space ? ' ' : c;
    }
    if (!line.empty() && line.back() == ' ') line.pop_back();
    return line.size() <= longest ? line : line.substr(0, longest) + "...";
}

std::string describeChange(const PreferenceStore::Change& change) {
    return change.kind == PreferenceStore::Change::Kind::Clear ? std::string("the removal of all entries")
                                                               : inQuotes(change.key);
}

} // namespace

struct SqlitePreferenceStore::Connection {
    Database db;
    Statement upsert;
    Statement remove;
    Statement removeAll;
    Statement dataVersion;
    long long version = 0;
    Mirror mirror;
};

struct SqlitePreferenceStore::Failure {
    int code = SQLITE_OK;
    std::string message;
    bool damaged = false; // the file itself is bad, not the machine
};

void SqlitePreferenceStore::DatabaseCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

void SqlitePreferenceStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
    sqlite3_finalize(statement);
}

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file, Log& log, WallClock clock)
    : m_file(std::move(file)), m_log(log), m_clock(std::move(clock)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::open(const std::filesystem::path& file,
                                                                   Log& log, WallClock clock) {
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file, log, std::move(clock)));
    try {
        store->openFile();
    } catch (const std::exception& error) {
        store->m_trouble = error.what();
        log.error("preference store " + inQuotes(file.string()) + " cannot be opened (" + error.what() +
                  "); what changes is kept for this run and saved once it can be opened");
    }
    // Whatever kept the open from writing has been reported on the log.
    store->m_troubleReported = !store->m_trouble.empty();
    return store;
}

void SqlitePreferenceStore::openFile() {
    const std::string name = inQuotes(m_file.string());
    if (m_file.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(m_file.parent_path(), error);
        if (error) {
            m_trouble = "its folder " + inQuotes(m_file.parent_path().string()) +
                        " cannot be made: " + error.message();
            m_log.error("preference store " + name + " cannot be opened (" + m_trouble +
                        "); the game starts without its saved entries, and what changes is kept and saved "
                        "once the store can be opened");
            return;
        }
    }

    Failure failure;
    for (int attempt = 1;; ++attempt) {
        Connection connection;
        if (connect(m_file, Mode::ReadWrite, openLockWaitMilliseconds, connection, failure)) {
            adopt(std::move(connection), Access::ReadWrite);
            return;
        }
        if (!isLock(failure.code) || attempt == openAttempts) break;
        sqlite3_sleep(10);
        // The connection closes here: the files cannot be moved while SQLite still has them open.
    }

    bool present = false;
    for (std::string_view suffix : companionSuffixes)
        present = present || existsAtAll(withSuffix(m_file, suffix));
    if (failure.damaged && present)
        startFresh(failure);
    else
        readWithoutWriting(failure);
}

void SqlitePreferenceStore::startFresh(const Failure& damage) {
    const std::string name = inQuotes(m_file.string());
    Mirror salvaged = salvage(m_file);
    const std::string kept = std::to_string(salvaged.size()) +
                             (salvaged.size() == 1 ? " entry that" : " entries that") +
                             " could still be read";

    std::filesystem::path aside;
    std::error_code moveError;
    if (!moveAside(aside, moveError)) {
        m_trouble = "it is damaged and cannot be moved aside: " + moveError.message();
        m_mirror = std::move(salvaged);
        m_log.error("preference store " + name + " is damaged (" + damage.message +
                    ") and could not be moved aside (" + moveError.message() +
                    "); the game goes on with the " + kept + ", and nothing is saved this run");
        return;
    }

    Connection fresh;
    Failure failure;
    const bool connected = connect(m_file, Mode::ReadWrite, openLockWaitMilliseconds, fresh, failure);
    if (connected) adopt(std::move(fresh), Access::ReadWrite);
    m_mirror = std::move(salvaged);
    for (const auto& [key, value] : m_mirror)
        m_waiting.push_back({Change::Kind::Set, key, value});
    if (!connected) {
        m_trouble = describe(failure);
        m_log.error("preference store " + name + " is damaged (" + damage.message + "); moved it to " +
                    inQuotes(aside.string()) + ", but a fresh store cannot be made now (" + m_trouble +
                    "); the game goes on with the " + kept + ", and saves them once it can");
        return;
    }
    m_log.error("preference store " + name + " is damaged (" + damage.message + "); moved it to " +
                inQuotes(aside.string()) + " and started a fresh store with the " + kept);
    if (!m_waiting.empty() && commitWaiting(openLockWaitMilliseconds)) m_waiting.clear();
    if (m_waiting.empty()) return;
    startTrouble(lastError(), "the entries read from the damaged file");
    reportTrouble();
}

void SqlitePreferenceStore::readWithoutWriting(const Failure& failure) {
    const std::string name = inQuotes(m_file.string());
    m_trouble = describe(failure);

    Connection connection;
    Failure readFailure;
    // A lock that outlasted the wait for writing would outlast another such wait for reading.
    const int lockWait = isLock(failure.code) ? writeLockWaitMilliseconds : openLockWaitMilliseconds;
    bool read = connect(m_file, Mode::ReadOnly, lockWait, connection, readFailure);
    // Without a lock nothing keeps another program from changing the file under the reader, so the
    // file is read that way only when nobody is writing it: in a folder or on a mount that nobody can
    // write, where SQLite cannot make the files its locks need.
    if (!read && !isLock(failure.code) && !isLock(readFailure.code)) {
        read = connect(m_file, Mode::Immutable, lockWait, connection, readFailure);
        std::error_code error;
        if (read && std::filesystem::file_size(withSuffix(m_file, "-wal"), error) > 0 && !error)
            m_trouble += " (the last changes, in its journal, cannot be read here)";
    }
    if (!read && readFailure.damaged) {
        m_log.error("preference store " + name + " is damaged (" + readFailure.message +
                    ") and cannot be moved aside now (" + m_trouble +
                    "); the game starts without its saved entries, and nothing is saved this run");
        return;
    }
    if (!read) {
        m_log.error("preference store " + name + " cannot be opened now (" + m_trouble +
                    "); the game starts without its saved entries, and what changes is kept and saved "
                    "once the store can be opened");
        return;
    }
    adopt(std::move(connection), Access::ReadOnly);
    m_log.error("preference store " + name + " cannot be written now (" + m_trouble +
                "); the game goes on with its " + entriesText(m_mirror.size(), "saved ") +
                ", and what changes is kept and saved once the store can be written");
}

// Never deletes: the damaged file may still hold a player's settings worth recovering by hand. The
// companions keep SQLite's naming so that the moved-aside copy opens together with its journal.
bool SqlitePreferenceStore::moveAside(std::filesystem::path& aside, std::error_code& error) {
    for (int n = 1; n < 100000; ++n) {
        const std::filesystem::path candidate = withSuffix(m_file, ".corrupt-" + std::to_string(n));
        bool taken = false;
        for (std::string_view suffix : companionSuffixes)
            taken = taken || existsAtAll(withSuffix(candidate, suffix));
        if (taken) continue;

        std::vector<std::string_view> moved;
        for (std::string_view suffix : companionSuffixes) {
            const std::filesystem::path from = withSuffix(m_file, suffix);
            if (!existsAtAll(from)) continue;
            std::filesystem::rename(from, withSuffix(candidate, suffix), error);
            if (error) {
                // Half a move would pair the damaged file's journal with the fresh store; put it all back.
                std::error_code ignored;
                for (std::string_view back : moved)
                    std::filesystem::rename(withSuffix(candidate, back), withSuffix(m_file, back), ignored);
                return false;
            }
            moved.push_back(suffix);
        }
        aside = candidate;
        return true;
    }
    error = std::make_error_code(std::errc::file_exists);
    return false;
}

void SqlitePreferenceStore::adopt(Connection&& connection, Access access) {
    m_mirror = std::move(connection.mirror);
    m_db = std::move(connection.db);
    m_upsert = std::move(connection.upsert);
    m_delete = std::move(connection.remove);
    m_deleteAll = std::move(connection.removeAll);
    m_dataVersionQuery = std::move(connection.dataVersion);
    m_dataVersion = connection.version;
    m_access = access;
    sqlite3_busy_timeout(m_db.get(), writeLockWaitMilliseconds);
}

// The steps of an open, in the order connect() takes them. Each returns false with `failure` set
// when the open must stop there.
class SqlitePreferenceStore::Opening {
public:
    enum class Schema { Empty, Ours };

    Opening(Connection& connection, Failure& failure) : m_connection(connection), m_failure(failure) {}

    bool refuseWhatIsNotAFile(const std::filesystem::path& file) {
        const std::string problem = notAFile(file);
        return problem.empty() || fail(SQLITE_NOTADB, problem, true);
    }

    bool openDatabase(const std::filesystem::path& file, Mode mode, int lockWaitMs) {
        std::string location = file.string();
        int flags = SQLITE_OPEN_NOMUTEX;
        if (mode == Mode::ReadWrite) flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        if (mode != Mode::ReadWrite) flags |= SQLITE_OPEN_READONLY;
        if (mode == Mode::Immutable) {
            location = fileUri(file, "immutable=1");
            flags |= SQLITE_OPEN_URI;
        }
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(location.c_str(), &raw, flags, nullptr);
        m_connection.db.reset(raw);
        if (rc != SQLITE_OK) return failFromSqlite(rc);
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, lockWaitMs);
        // Until the file has proven sound, closing must not fold the journal into it: a damaged store
        // is moved aside exactly as it was found.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (mode == Mode::ReadWrite && sqlite3_db_readonly(raw, "main") == 1)
            return fail(SQLITE_READONLY, "the file cannot be written", false);
        return true;
    }

    // The full check rather than the quick one: only it compares the keys of the inner pages with the
    // entries below them, so a damaged inner page is found here and not by a lookup that misses. For a
    // store of the game's size the two cost the same.
    bool checkIntegrity() {
        Statement check;
        if (!prepare("PRAGMA integrity_check", check)) return false;
        const int rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return failFromSqlite(rc);
        const std::string verdict = columnText(check.get(), 0);
        if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + oneLine(verdict), true);
        return true;
    }

    // A file holding anything but our one table is not ours to write.
    bool readSchema(Schema& schema) {
        Statement objects;
        if (!prepare("SELECT type, name, sql FROM sqlite_master", objects)) return false;
        int count = 0;
        bool ours = false;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
            ++count;
            ours = columnText(objects.get(), 0) == "table" && columnText(objects.get(), 1) == "preferences" &&
                   columnText(objects.get(), 2) == tableSql;
        }
        if (rc != SQLITE_DONE) return failFromSqlite(rc);
        if (count > 1 || (count == 1 && !ours))
            return fail(SQLITE_CORRUPT, "it does not hold a preference table of the expected layout", true);
        schema = count == 0 ? Schema::Empty : Schema::Ours;
        return true;
    }

    // WAL with synchronous=NORMAL: a committed write survives the process dying at any point, which is
    // what a game killed from the task manager needs. A power cut may still lose the last few commits,
    // never the file. The returned mode is not checked: where WAL is impossible (":memory:", some
    // network file systems) SQLite keeps its previous mode, which is still crash-safe for the process.
    bool useWriteAheadJournal() {
        return execute("PRAGMA journal_mode=WAL") && execute("PRAGMA synchronous=NORMAL");
    }

    // Looked at again under the write lock: two processes creating the store at once must not both
    // create the table, nor take the other's fresh table for damage.
    bool createTableUnlessThere(Schema& schema) {
        if (schema == Schema::Ours) return true;
        if (!execute("BEGIN IMMEDIATE")) return false;
        const bool created =
            readSchema(schema) && (schema == Schema::Ours || execute(std::string(tableSql).c_str()));
        if (!created) {
            sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        if (!execute("COMMIT")) return false;
        schema = Schema::Ours;
        return true;
    }

    // A reader takes what it can; a writer that found a bad entry treats the file as damaged, so that
    // the fresh store starts from what could be read and the bad entry stays in the moved file.
    bool readEntries(bool writing) {
        std::string badKey;
        const int rc = loadRows(db(), m_connection.mirror, badKey);
        if (rc != SQLITE_DONE) return failFromSqlite(rc);
        if (writing && !badKey.empty())
            return fail(SQLITE_CORRUPT, "entry " + inQuotes(badKey) + " holds a value of the wrong type",
                        true);
        return true;
    }

    bool readDataVersion() {
        if (!prepare("PRAGMA data_version", m_connection.dataVersion, SQLITE_PREPARE_PERSISTENT))
            return false;
        sqlite3_stmt* query = m_connection.dataVersion.get();
        const int rc = sqlite3_step(query);
        if (rc != SQLITE_ROW) return failFromSqlite(rc);
        m_connection.version = sqlite3_column_int64(query, 0);
        sqlite3_reset(query);
        return true;
    }

    // The file has proven sound: from now on closing may fold the journal into it.
    bool prepareWrites() {
        const bool prepared =
            prepare("INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                    m_connection.upsert, SQLITE_PREPARE_PERSISTENT) &&
            prepare("DELETE FROM preferences WHERE key = ?1", m_connection.remove,
                    SQLITE_PREPARE_PERSISTENT) &&
            prepare("DELETE FROM preferences", m_connection.removeAll, SQLITE_PREPARE_PERSISTENT);
        if (prepared) sqlite3_db_config(db(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return prepared;
    }

private:
    sqlite3* db() const { return m_connection.db.get(); }

    bool fail(int code, std::string message, bool damaged) {
        m_failure = {code, std::move(message), damaged};
        return false;
    }
    bool failFromSqlite(int code) {
        return fail(code, db() != nullptr ? sqlite3_errmsg(db()) : sqlite3_errstr(code), isDamage(code));
    }
    bool prepare(const char* sql, Statement& statement, unsigned prepareFlags = 0) {
        sqlite3_stmt* prepared = nullptr;
        const int code = sqlite3_prepare_v3(db(), sql, -1, prepareFlags, &prepared, nullptr);
        statement.reset(prepared);
        return code == SQLITE_OK || failFromSqlite(code);
    }
    bool execute(const char* sql) {
        const int code = sqlite3_exec(db(), sql, nullptr, nullptr, nullptr);
        return code == SQLITE_OK || failFromSqlite(code);
    }

    Connection& m_connection;
    Failure& m_failure;
};

bool SqlitePreferenceStore::connect(const std::filesystem::path& file, Mode mode, int lockWaitMs,
                                    Connection& connection, Failure& failure) {
    Opening opening(connection, failure);
    const bool writing = mode == Mode::ReadWrite;
    if (!opening.refuseWhatIsNotAFile(file) || !opening.openDatabase(file, mode, lockWaitMs)) return false;
    // Nothing before the journal-mode switch writes, so a file found bad here is moved aside untouched.
    if (writing && !opening.checkIntegrity()) return false;
    Opening::Schema schema = Opening::Schema::Empty;
    if (!opening.readSchema(schema)) return false;
    if (writing && (!opening.useWriteAheadJournal() || !opening.createTableUnlessThere(schema))) return false;
    if (schema == Opening::Schema::Ours && !opening.readEntries(writing)) return false;
    return opening.readDataVersion() && (!writing || opening.prepareWrites());
}

// Reads every entry into `mirror`, leaving out those that hold a value the game cannot read (the first
// of them is named in `firstBadKey`). Returns SQLITE_DONE, or the error that stopped the scan.
int SqlitePreferenceStore::loadRows(sqlite3* db, Mirror& mirror, std::string& firstBadKey) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM preferences", -1, &raw, nullptr);
    Statement load(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::string key = columnText(raw, 0);
        const std::optional<Value> value =
            sqlite3_column_type(raw, 0) == SQLITE_TEXT ? decodeValue(raw) : std::nullopt;
        if (value)
            mirror.insert_or_assign(std::move(key), *value);
        else if (firstBadKey.empty())
            firstBadKey = sqlite3_column_type(raw, 0) == SQLITE_TEXT ? key : "(a key that is not text)";
    }
    return rc;
}

// What can still be read from a damaged file: the entries in key order up to the first unreadable
// page, then from the other end back to the last unreadable one.
SqlitePreferenceStore::Mirror SqlitePreferenceStore::salvage(const std::filesystem::path& file) {
    Mirror found;
    if (!notAFile(file).empty()) return found;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) return found;
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    for (const char* sql : {"SELECT key, kind, value FROM preferences ORDER BY key",
                            "SELECT key, kind, value FROM preferences ORDER BY key DESC"}) {
        sqlite3_stmt* scan = nullptr;
        if (sqlite3_prepare_v2(raw, sql, -1, &scan, nullptr) != SQLITE_OK) return found;
        Statement owned(scan);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(scan)) == SQLITE_ROW) {
            if (sqlite3_column_type(scan, 0) != SQLITE_TEXT) continue;
            std::string key = columnText(scan, 0);
            if (found.contains(key)) break;
            if (const std::optional<Value> value = decodeValue(scan)) found.emplace(std::move(key), *value);
        }
        if (step == SQLITE_DONE) break;
    }
    return found;
}

std::int32_t SqlitePreferenceStore::getInt(std::string_view key) const {
    auto it = m_mirror.find(key);
    if (it == m_mirror.end()) return 0;
    const auto* value = std::get_if<std::int32_t>(&it->second);
    return value != nullptr ? *value : 0;
}

float SqlitePreferenceStore::getFloat(std::string_view key) const {
    auto it = m_mirror.find(key);
    if (it == m_mirror.end()) return 0.0f;
    const auto* value = std::get_if<float>(&it->second);
    return value != nullptr ? *value : 0.0f;
}

PreferenceStore::Write SqlitePreferenceStore::setInt(std::string_view key, std::int32_t value) {
    return write({Change::Kind::Set, std::string(key), value});
}

PreferenceStore::Write SqlitePreferenceStore::setFloat(std::string_view key, float value) {
    return write({Change::Kind::Set, std::string(key), value});
}

PreferenceStore::Write SqlitePreferenceStore::deleteKey(std::string_view key) {
    return write({Change::Kind::Delete, std::string(key), 0});
}

PreferenceStore::Write SqlitePreferenceStore::reset() {
    return write({Change::Kind::Clear, {}, 0});
}

PreferenceStore::Write SqlitePreferenceStore::write(Change change) {
    // The mirror must be as fresh as the file before it may say that the file holds a value already.
    refreshIfChanged();
    const bool changed = applyToMirror(change);
    const bool saved = change.kind == Change::Kind::Clear ? m_access != Access::None && m_waiting.empty()
                                                          : isSaved(change.key);
    // Games tend to write the same setting every frame; a value the file holds costs no disk write.
    if (!changed && saved) return Write::Saved;
    if (m_access == Access::ReadWrite && m_waiting.empty()) {
        if (commitOne(change)) return Write::Saved;
        startTrouble(lastError(), describeChange(change));
    }
    keepWaiting(std::move(change));
    return Write::Waiting;
}

void SqlitePreferenceStore::startTrouble(std::string reason, std::string_view firstChange) {
    if (m_trouble.empty()) m_firstUnsaved = firstChange;
    m_trouble = std::move(reason);
    // A lock usually goes within a frame or two; it is worth a line only once it has outlasted the
    // retries of about a second (see keepUp()).
    if (!isLock(m_lastCode)) reportTrouble();
}

// One line when saving stops; the changes themselves are counted by whoever reads the write results.
void SqlitePreferenceStore::reportTrouble() {
    if (std::exchange(m_troubleReported, true)) return;
    m_log.error("preference store " + inQuotes(m_file.string()) + " could not save " + m_firstUnsaved + " (" +
                m_trouble + "); it and every later change are kept and saved once the store can be written");
}

// True when the mirror reads otherwise afterwards.
bool SqlitePreferenceStore::applyToMirror(const Change& change) {
    switch (change.kind) {
    case Change::Kind::Clear: {
        const bool any = !m_mirror.empty();
        m_mirror.clear();
        return any;
    }
    case Change::Kind::Delete: {
        auto it = m_mirror.find(change.key);
        if (it == m_mirror.end()) return false;
        m_mirror.erase(it);
        return true;
    }
    case Change::Kind::Set:
        break;
    }
    auto it = m_mirror.find(change.key);
    if (it == m_mirror.end()) {
        m_mirror.emplace(change.key, change.value);
        return true;
    }
    const bool differs = !sameBits(it->second, change.value);
    it->second = change.value;
    return differs;
}

void SqlitePreferenceStore::keepWaiting(Change change) {
    if (change.kind == Change::Kind::Clear) {
        m_waiting.clear();
    } else {
        std::erase_if(m_waiting, [&change](const Change& older) {
            return older.kind != Change::Kind::Clear && older.key == change.key;
        });
    }
    m_waiting.push_back(std::move(change));
}

std::vector<PreferenceStore::Entry> SqlitePreferenceStore::entries() const {
    std::vector<Entry> result;
    result.reserve(m_mirror.size());
    for (const auto& [key, value] : m_mirror)
        result.push_back(Entry{key, value});
    std::sort(result.begin(), result.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return result;
}

bool SqlitePreferenceStore::isSaved(std::string_view key) const {
    if (m_access == Access::None) return false;
    return std::none_of(m_waiting.begin(), m_waiting.end(), [key](const Change& change) {
        return change.kind == Change::Kind::Clear || change.key == key;
    });
}

PreferenceStore::Health SqlitePreferenceStore::health() const {
    return {m_trouble.empty(), m_trouble};
}

bool SqlitePreferenceStore::isPersistent() const {
    return m_access == Access::ReadWrite && m_file != ":memory:";
}

void SqlitePreferenceStore::refreshIfChanged() {
    if (!m_dataVersionQuery) return;
    sqlite3_stmt* query = m_dataVersionQuery.get();
    const int rc = sqlite3_step(query);
    const long long version = rc == SQLITE_ROW ? sqlite3_column_int64(query, 0) : m_dataVersion;
    sqlite3_reset(query);
    if (version == m_dataVersion) return;

    Mirror fresh;
    std::string badKey;
    if (loadRows(m_db.get(), fresh, badKey) != SQLITE_DONE) return;
    m_dataVersion = version;
    if (!badKey.empty() && !std::exchange(m_reportedBadRow, true))
        m_log.error("preference store " + inQuotes(m_file.string()) + ": entry " + inQuotes(badKey) +
                    ", written by another program, holds a value of the wrong type; the game leaves it out");
    m_mirror = std::move(fresh);
    for (const Change& change : m_waiting)
        applyToMirror(change);
}

std::vector<PreferenceStore::Change> SqlitePreferenceStore::keepUp() {
    if (const auto now = m_clock(); now >= m_nextLook) {
        refreshIfChanged();
        m_nextLook = now + lookInterval;
    }
    if (m_trouble.empty() && m_waiting.empty()) return {};
    if (m_retryCountdown > 0) {
        --m_retryCountdown;
        return {};
    }
    std::vector<Change> saved = catchUp(writeLockWaitMilliseconds);
    m_retryInterval = m_trouble.empty() ? 0 : std::clamp(m_retryInterval * 2, 1, longestRetryInterval);
    m_retryCountdown = m_retryInterval;
    if (m_retryInterval == longestRetryInterval) reportTrouble();
    return saved;
}

std::vector<PreferenceStore::Change> SqlitePreferenceStore::saveWaiting(std::chrono::milliseconds patience) {
    if (m_trouble.empty() && m_waiting.empty()) return {};
    const auto wait = std::clamp<std::chrono::milliseconds::rep>(patience.count(), 0, INT_MAX);
    std::vector<Change> saved = catchUp(static_cast<int>(wait));
    if (!m_trouble.empty()) reportTrouble();
    return saved;
}

std::vector<PreferenceStore::Change> SqlitePreferenceStore::catchUp(int lockWaitMs) {
    std::vector<Change> saved;
    const bool wasWriting = m_access == Access::ReadWrite;
    if (!wasWriting && !reconnect(lockWaitMs)) return saved;
    if (!m_waiting.empty()) {
        if (!commitWaiting(lockWaitMs)) {
            m_trouble = lastError();
            return saved;
        }
        saved = std::exchange(m_waiting, {});
    }
    m_trouble.clear();
    if (!std::exchange(m_troubleReported, false)) return saved;
    m_log.info("preference store " + inQuotes(m_file.string()) +
               (wasWriting ? " saves again" : " can be written again") + ": " + std::to_string(saved.size()) +
               (saved.size() == 1 ? " change that waited is saved" : " changes that waited are saved"));
    return saved;
}

bool SqlitePreferenceStore::reconnect(int lockWaitMs) {
    if (m_file == ":memory:") return false;
    if (m_file.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(m_file.parent_path(), error);
        if (error) return false;
    }
    Connection connection;
    Failure failure;
    if (!connect(m_file, Mode::ReadWrite, lockWaitMs, connection, failure)) {
        m_trouble = describe(failure);
        return false;
    }
    // What the file holds now, with the changes that waited on top: they are the newer ones.
    adopt(std::move(connection), Access::ReadWrite);
    for (const Change& change : m_waiting)
        applyToMirror(change);
    return true;
}

bool SqlitePreferenceStore::execute(sqlite3_stmt* statement, const Change& change) {
    int rc = SQLITE_OK;
    if (change.kind != Change::Kind::Clear) {
        const std::string& key = change.key;
        rc = key.size() > static_cast<std::size_t>(INT_MAX)
                 ? SQLITE_TOOBIG
                 : sqlite3_bind_text(statement, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    if (rc == SQLITE_OK && change.kind == Change::Kind::Set) {
        if (const auto* number = std::get_if<std::int32_t>(&change.value)) {
            sqlite3_bind_int(statement, 2, kindInt);
            sqlite3_bind_int(statement, 3, *number);
        } else {
            sqlite3_bind_int(statement, 2, kindFloat);
            sqlite3_bind_double(statement, 3, std::get<float>(change.value));
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) noteFailure();
    // The key was bound without a copy; drop the pointer before the change goes.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

bool SqlitePreferenceStore::commitOne(const Change& change) {
    switch (change.kind) {
    case Change::Kind::Set:
        return execute(m_upsert.get(), change);
    case Change::Kind::Delete:
        return execute(m_delete.get(), change);
    case Change::Kind::Clear:
        return execute(m_deleteAll.get(), change);
    }
    return false;
}

// All that waited in one transaction: either the disk takes every change, or none.
bool SqlitePreferenceStore::commitWaiting(int lockWaitMs) {
    sqlite3* db = m_db.get();
    sqlite3_busy_timeout(db, lockWaitMs);
    const bool committed = runSql("BEGIN IMMEDIATE") &&
                           std::all_of(m_waiting.begin(), m_waiting.end(),
                                       [this](const Change& change) { return commitOne(change); }) &&
                           runSql("COMMIT");
    if (!committed && sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, writeLockWaitMilliseconds);
    return committed;
}

bool SqlitePreferenceStore::runSql(const char* sql) {
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    noteFailure();
    return false;
}

void SqlitePreferenceStore::noteFailure() {
    m_lastCode = sqlite3_extended_errcode(m_db.get());
    m_lastMessage = sqlite3_errmsg(m_db.get());
}

std::string SqlitePreferenceStore::lastError() const {
    return describe({m_lastCode, m_lastMessage, false});
}

// SQLite's words, and what the machine says about the folder when that explains them better.
std::string SqlitePreferenceStore::describe(const Failure& failure) const {
    const std::filesystem::path folder = m_file.has_parent_path() ? m_file.parent_path() : ".";
    std::string hint;
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) == 0) {
        if ((disk.f_flag & ST_RDONLY) != 0)
            hint = "its folder is on a read-only file system";
        else if (disk.f_bavail == 0 && (failure.code & 0xff) != SQLITE_FULL)
            hint = "the disk is full";
    }
    if (hint.empty() && ::access(folder.c_str(), W_OK) != 0 && errno == EACCES)
        hint = "its folder cannot be written";
    if (hint.empty() && isLock(failure.code)) hint = "another program holds it locked";
    return hint.empty() ? failure.message : failure.message + ": " + hint;
}

} // namespace patrol

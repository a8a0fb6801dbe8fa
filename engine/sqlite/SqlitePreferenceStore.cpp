#include "engine/sqlite/SqlitePreferenceStore.h"

#include "platform/object/Text.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <system_error>
#include <vector>

namespace patrol {

namespace {

constexpr int kindInt = 0;
constexpr int kindFloat = 1;

// Another process (the prefs tool, a second copy of the game) holds the write lock for microseconds.
// Waiting longer than this would only turn a stuck lock into a visible hitch.
constexpr int busyTimeoutMilliseconds = 100;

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
    return std::bit_cast<std::uint32_t>(std::get<float>(a)) ==
           std::bit_cast<std::uint32_t>(std::get<float>(b));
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

// Errors that say something about the machine rather than about the file: moving the file aside would
// only hide the player's preferences behind a problem that a fresh file has as well.
bool blamesFile(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_READONLY:
    case SQLITE_FULL:
        return false;
    default:
        return true;
    }
}

} // namespace

struct SqlitePreferenceStore::Connection {
    Database db;
    Statement upsert;
    Statement remove;
    Statement removeAll;
    Mirror mirror;
};

struct SqlitePreferenceStore::Failure {
    int code = SQLITE_OK;
    std::string message;
};

void SqlitePreferenceStore::DatabaseCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

void SqlitePreferenceStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
    sqlite3_finalize(statement);
}

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file, Log& log)
    : m_file(std::move(file)), m_log(log) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::open(const std::filesystem::path& file,
                                                                   Log& log) {
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file, log));
    try {
        store->openFile();
    } catch (const std::exception& error) {
        log.error("preference store " + inQuotes(file.string()) + " cannot be opened (" + error.what() +
                  "); preferences will not be saved this run");
        store->openInMemory();
    }
    return store;
}

void SqlitePreferenceStore::openFile() {
    const std::string name = inQuotes(m_file.string());
    const std::string location = m_file.string();

    if (m_file.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(m_file.parent_path(), error);
        if (error) {
            m_log.error("preference store " + name + " cannot be opened (no directory " +
                        inQuotes(m_file.parent_path().string()) + ": " + error.message() +
                        "); preferences will not be saved this run");
            openInMemory();
            return;
        }
    }

    Failure failure;
    {
        Connection connection;
        if (connect(location, connection, failure)) {
            adopt(std::move(connection), true);
            return;
        }
        // The connection closes here: the files cannot be moved while SQLite still has them open.
    }

    bool present = false;
    for (std::string_view suffix : companionSuffixes)
        present = present || existsAtAll(withSuffix(m_file, suffix));
    if (!present || !blamesFile(failure.code)) {
        m_log.error("preference store " + name + " cannot be opened (" + failure.message +
                    "); preferences will not be saved this run");
        openInMemory();
        return;
    }

    std::filesystem::path aside;
    std::error_code moveError;
    if (!moveAside(aside, moveError)) {
        m_log.error("preference store " + name + " is unreadable (" + failure.message +
                    ") and could not be moved aside (" + moveError.message() +
                    "); preferences will not be saved this run");
        openInMemory();
        return;
    }
    m_log.error("preference store " + name + " is unreadable (" + failure.message + "); moved it to " +
                inQuotes(aside.string()) + " and started a fresh store");

    Connection fresh;
    if (connect(location, fresh, failure)) {
        adopt(std::move(fresh), true);
        return;
    }
    m_log.error("preference store " + name + " cannot be opened (" + failure.message +
                "); preferences will not be saved this run");
    openInMemory();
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

void SqlitePreferenceStore::openInMemory() {
    Connection connection;
    Failure failure;
    if (connect(":memory:", connection, failure)) {
        adopt(std::move(connection), false);
        return;
    }
    // Without even an in-memory database the mirror alone carries the values through the run.
    m_log.error("preference store " + inQuotes(m_file.string()) + " has no database at all (" +
                failure.message + "); values last only until the game quits");
    m_persistent = false;
}

void SqlitePreferenceStore::adopt(Connection&& connection, bool persistent) {
    m_mirror = std::move(connection.mirror);
    m_db = std::move(connection.db);
    m_upsert = std::move(connection.upsert);
    m_delete = std::move(connection.remove);
    m_deleteAll = std::move(connection.removeAll);
    m_persistent = persistent;
}

bool SqlitePreferenceStore::connect(const std::string& location, Connection& connection, Failure& failure) {
    auto fail = [&failure](int code, std::string message) {
        failure.code = code;
        failure.message = std::move(message);
        return false;
    };
    auto failFrom = [&](sqlite3* db, int code) {
        return fail(code, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    };

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(location.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    connection.db.reset(raw);
    if (rc != SQLITE_OK) return failFrom(raw, rc);
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
    // Until the file has proven sound, closing must not fold the journal into it: a damaged store is
    // moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto prepare = [&](const char* sql, Statement& statement, unsigned flags = 0) {
        sqlite3_stmt* prepared = nullptr;
        int code = sqlite3_prepare_v3(db, sql, -1, flags, &prepared, nullptr);
        statement.reset(prepared);
        return code == SQLITE_OK ? true : failFrom(db, code);
    };
    auto execute = [&](const char* sql) {
        int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return code == SQLITE_OK ? true : failFrom(db, code);
    };

    enum class Schema { Empty, Ours, Foreign };
    auto readSchema = [&](Schema& schema) {
        Statement objects;
        if (!prepare("SELECT type, name, sql FROM sqlite_master", objects)) return false;
        int count = 0;
        bool ours = false;
        while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
            ++count;
            auto column = [&](int index) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(objects.get(), index));
                return std::string_view(text != nullptr ? text : "");
            };
            ours = column(0) == "table" && column(1) == "preferences" && column(2) == tableSql;
        }
        if (rc != SQLITE_DONE) return failFrom(db, rc);
        schema = count == 0 ? Schema::Empty : count == 1 && ours ? Schema::Ours : Schema::Foreign;
        return true;
    };
    auto foreign = [&] {
        return fail(SQLITE_CORRUPT, "it does not hold a preference table of the expected layout");
    };

    // Nothing before the journal-mode switch writes, so a file found bad here is moved aside untouched.
    {
        Statement check;
        if (!prepare("PRAGMA quick_check", check)) return false;
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return failFrom(db, rc);
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        std::string_view text = verdict != nullptr ? verdict : "";
        if (text != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + std::string(text));
    }
    Schema schema = Schema::Empty;
    if (!readSchema(schema)) return false;
    if (schema == Schema::Foreign) return foreign();

    // WAL with synchronous=NORMAL: a committed write survives the process dying at any point, which is
    // what a game killed from the task manager needs. A power cut may still lose the last few commits,
    // never the file. The returned mode is not checked: where WAL is impossible (":memory:", some network
    // file systems) SQLite keeps its previous mode, which is still crash-safe for the process.
    if (!execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=NORMAL")) return false;

    if (schema == Schema::Empty) {
        // Looked at again under the write lock: two processes creating the store at once must not both
        // create the table, nor take the other's fresh table for damage.
        if (!execute("BEGIN IMMEDIATE")) return false;
        bool created = readSchema(schema) &&
                       (schema == Schema::Ours ||
                        (schema == Schema::Empty ? execute(std::string(tableSql).c_str()) : foreign()));
        if (!created) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        if (!execute("COMMIT")) return false;
    }

    {
        Statement load;
        if (!prepare("SELECT key, kind, value FROM preferences", load)) return false;
        sqlite3_stmt* row = load.get();
        while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
            if (sqlite3_column_type(row, 0) != SQLITE_TEXT)
                return fail(SQLITE_CORRUPT, "an entry has a key that is not text");
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
            const int kind = sqlite3_column_type(row, 1) == SQLITE_INTEGER ? sqlite3_column_int(row, 1) : -1;
            const int valueType = sqlite3_column_type(row, 2);
            if (kind == kindInt && valueType == SQLITE_INTEGER) {
                const sqlite3_int64 value = sqlite3_column_int64(row, 2);
                if (value >= std::numeric_limits<std::int32_t>::min() &&
                    value <= std::numeric_limits<std::int32_t>::max()) {
                    connection.mirror.emplace(std::move(key), static_cast<std::int32_t>(value));
                    continue;
                }
            } else if (kind == kindFloat && valueType == SQLITE_NULL) {
                connection.mirror.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
                continue;
            } else if (kind == kindFloat && valueType == SQLITE_FLOAT) {
                // Narrowing a double beyond the float range is undefined, so only what a float wrote passes.
                const double value = sqlite3_column_double(row, 2);
                if (!std::isfinite(value) || std::fabs(value) <= std::numeric_limits<float>::max()) {
                    connection.mirror.emplace(std::move(key), static_cast<float>(value));
                    continue;
                }
            }
            return fail(SQLITE_CORRUPT, "entry " + inQuotes(key) + " holds a value of the wrong type");
        }
        if (rc != SQLITE_DONE) return failFrom(db, rc);
    }

    const bool prepared =
        prepare("INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                connection.upsert, SQLITE_PREPARE_PERSISTENT) &&
        prepare("DELETE FROM preferences WHERE key = ?1", connection.remove, SQLITE_PREPARE_PERSISTENT) &&
        prepare("DELETE FROM preferences", connection.removeAll, SQLITE_PREPARE_PERSISTENT);
    if (prepared) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return prepared;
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

void SqlitePreferenceStore::setInt(std::string_view key, std::int32_t value) {
    store(key, Value(value));
}

void SqlitePreferenceStore::setFloat(std::string_view key, float value) {
    store(key, Value(value));
}

void SqlitePreferenceStore::store(std::string_view key, Value value) {
    auto it = m_mirror.find(key);
    if (it != m_mirror.end()) {
        // Games tend to write the same setting every frame; an unchanged, saved value costs no disk write.
        if (sameBits(it->second, value) && !m_unsaved.contains(key)) return;
        it->second = value;
    } else {
        m_mirror.emplace(std::string(key), value);
    }
    if (!m_upsert) return;

    sqlite3_stmt* statement = m_upsert.get();
    int rc = bindKey(statement, key);
    if (rc == SQLITE_OK) {
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_int(statement, 2, kindInt);
            sqlite3_bind_int(statement, 3, *number);
        } else {
            sqlite3_bind_int(statement, 2, kindFloat);
            sqlite3_bind_double(statement, 3, std::get<float>(value));
        }
        rc = sqlite3_step(statement);
    }
    finishWrite(statement, rc, "save", key);
}

void SqlitePreferenceStore::deleteKey(std::string_view key) {
    auto it = m_mirror.find(key);
    if (it == m_mirror.end() && !m_unsaved.contains(key)) return;
    if (it != m_mirror.end()) m_mirror.erase(it);
    if (!m_delete) return;

    sqlite3_stmt* statement = m_delete.get();
    int rc = bindKey(statement, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    finishWrite(statement, rc, "delete", key);
}

void SqlitePreferenceStore::reset() {
    KeySet dropped;
    for (auto& entry : m_mirror)
        dropped.insert(entry.first);
    m_mirror.clear();
    if (!m_deleteAll) return;

    sqlite3_stmt* statement = m_deleteAll.get();
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        m_unsaved.clear();
    } else {
        reportWriteFailure(rc, "clear", {});
        m_unsaved.merge(dropped);
    }
    sqlite3_reset(statement);
}

std::vector<PreferenceStore::Entry> SqlitePreferenceStore::entries() const {
    std::vector<Entry> result;
    result.reserve(m_mirror.size());
    for (const auto& [key, value] : m_mirror)
        result.push_back(Entry{key, value});
    std::sort(result.begin(), result.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return result;
}

int SqlitePreferenceStore::bindKey(sqlite3_stmt* statement, std::string_view key) {
    if (key.size() > static_cast<std::size_t>(INT_MAX)) return SQLITE_TOOBIG;
    // The view need not be null-terminated, hence the explicit length; an empty view may have no data
    // pointer at all, and SQLite would bind that as NULL rather than as the empty key.
    return sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                             SQLITE_STATIC);
}

void SqlitePreferenceStore::finishWrite(sqlite3_stmt* statement, int rc, std::string_view verb,
                                        std::string_view key) {
    if (rc == SQLITE_DONE) {
        auto unsaved = m_unsaved.find(key);
        if (unsaved != m_unsaved.end()) m_unsaved.erase(unsaved);
    } else {
        reportWriteFailure(rc, verb, key);
        m_unsaved.emplace(key);
    }
    // The key was bound without a copy; drop the pointer into the caller's memory before it dangles.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void SqlitePreferenceStore::reportWriteFailure(int rc, std::string_view verb,
                                               std::optional<std::string_view> key) {
    const int kind = rc & 0xff;
    if (m_reportedFailures.test(static_cast<std::size_t>(kind))) return;
    m_reportedFailures.set(static_cast<std::size_t>(kind));
    const char* message = m_db ? sqlite3_errmsg(m_db.get()) : sqlite3_errstr(rc);
    const std::string what =
        key ? std::string(verb) + " " + inQuotes(*key) : std::string(verb) + " all entries";
    m_log.error("preference store " + inQuotes(m_file.string()) + " could not " + what + " (" + message +
                "); the change holds for this run only");
}

} // namespace patrol

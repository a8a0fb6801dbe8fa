#pragma once

#include "platform/services/Log.h"
#include "platform/services/PreferenceStore.h"

#include <bitset>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

namespace patrol {

// Preferences kept in one SQLite file. Reads never touch the disk: every value is mirrored in memory
// from the moment the store opens. Each write is its own transaction, so a write that has returned
// survives the game process being killed.
//
// The store never throws and never stops the game: a damaged file is moved aside and replaced by a
// fresh one, and when no file can be used at all the store keeps the values in memory for this run.
// Both cases, and writes that fail later, are reported on the log, which must outlive the store.
// One store belongs to one thread.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    static std::unique_ptr<SqlitePreferenceStore> open(const std::filesystem::path& file, Log& log);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::int32_t getInt(std::string_view key) const override;
    float getFloat(std::string_view key) const override;
    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void deleteKey(std::string_view key) override;

    std::vector<Entry> entries() const override;
    void reset() override;

    // False when the file could not be used and the values last only as long as this process.
    bool isPersistent() const { return m_persistent; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    using Mirror = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
    using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

    struct DatabaseCloser {
        void operator()(sqlite3* db) const noexcept;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const noexcept;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    struct Connection;
    struct Failure;

    SqlitePreferenceStore(std::filesystem::path file, Log& log);

    static bool connect(const std::string& location, Connection& connection, Failure& failure);
    void openFile();
    bool moveAside(std::filesystem::path& aside, std::error_code& error);
    void openInMemory();
    void adopt(Connection&& connection, bool persistent);

    void store(std::string_view key, Value value);
    static int bindKey(sqlite3_stmt* statement, std::string_view key);
    void finishWrite(sqlite3_stmt* statement, int rc, std::string_view verb, std::string_view key);
    void reportWriteFailure(int rc, std::string_view verb, std::optional<std::string_view> key);

    std::filesystem::path m_file;
    Log& m_log;
    bool m_persistent = false;
    Mirror m_mirror;
    // Keys whose saved state may differ from the mirror because a write to them failed.
    KeySet m_unsaved;
    // A disk that has filled up fails every write; say so once rather than on every write.
    std::bitset<256> m_reportedFailures;

    // Declared after the database so the statements are finalized before it closes.
    Database m_db;
    Statement m_upsert;
    Statement m_delete;
    Statement m_deleteAll;
};

} // namespace patrol

/*
 * Measures reads, writes and the idle per-frame check of an SQLite preference store on disk. Each
 * benchmark builds its own BenchStore, asks usable() before timing anything, and leaves the
 * temporary directory to the destructor.
 */
#include "engine/sqlite/SqlitePreferenceStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

using patrol::Log;
using patrol::LogLevel;
using patrol::SqlitePreferenceStore;

class CountingLog : public Log {
public:
    // Only errors are counted and their text is dropped; one error is enough for usable() to
    // reject the store.
    void write(LogLevel level, std::string_view) override { m_errors += level == LogLevel::Error ? 1 : 0; }
    int errors() const { return m_errors; }

private:
    int m_errors = 0;
};

// A store in a fresh temporary directory holding as many keys as a typical game saves.
class BenchStore {
public:
    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "patrol-prefs-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own buffer. On
        // failure m_directory stays empty, which usable() checks.
        if (mkdtemp(pattern.data()) != nullptr) m_directory = pattern;
        store = SqlitePreferenceStore::open(m_directory / "preferences.sqlite3", m_log);
        for (int i = 0; i < 20; ++i)
            store->setInt("Level" + std::to_string(i), i);
    }
    ~BenchStore() {
        // Closes the database before its directory is deleted, and while m_log still exists:
        // members are destroyed in reverse order, so m_log would otherwise go before the store.
        store.reset();
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!m_directory.empty()) std::filesystem::remove_all(m_directory, ignored);
    }

    bool usable(benchmark::State& state) {
        if (m_directory.empty() || !store->isPersistent() || m_log.errors() > 0) {
            state.SkipWithError("the store did not open on disk");
            return false;
        }
        return true;
    }

    std::unique_ptr<SqlitePreferenceStore> store;

private:
    std::filesystem::path m_directory;
    CountingLog m_log;
};

void readExistingInt(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    // One of the keys Level0 to Level19 that the constructor saved, so the read finds a value.
    const std::string_view key = "Level13";
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.store->getInt(key));
}

// Alternating values so that every call is a real, committed write.
void durableIntWrite(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    const std::string_view key = "Level13";
    std::int32_t value = 0;
    for (auto _ : state) {
        // Runs 1, 0, 1, 0, so each write differs from the one before it.
        value ^= 1;
        bench.store->setInt(key, value);
    }
    if (bench.store->getInt(key) != value) state.SkipWithError("the last write is not visible");
}

// The store's share of every frame: asking SQLite whether another program changed the file.
void keepUpWithNothingToDo(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.store->keepUp());
}

} // namespace

BENCHMARK(keepUpWithNothingToDo)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(readExistingInt)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(durableIntWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

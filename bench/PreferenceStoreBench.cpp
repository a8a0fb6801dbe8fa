#include "engine/sqlite/SqlitePreferenceStore.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>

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

// Every key the game saves: its settings, the ten levels and the four vehicles.
constexpr std::string_view gameKeys[] = {"Once",   "Volume",   "musicVolume",   "privacy",   "Touch",
                                         "Tilt",   "Steering", "MobileControl", "TotalCash", "Music",
                                         "Sound",  "Level0",   "Level1",        "Level2",    "Level3",
                                         "Level4", "Level5",   "Level6",        "Level7",    "Level8",
                                         "Level9", "Vehicle0", "Vehicle1",      "Vehicle2",  "Vehicle3"};

// A store in a fresh temporary directory holding every key the game saves.
class BenchStore {
public:
    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "patrol-prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_directory = pattern;
        store = SqlitePreferenceStore::open(file(), m_log);
        std::int32_t value = 0;
        for (std::string_view key : gameKeys)
            store->setInt(key, ++value);
    }
    ~BenchStore() {
        store.reset();
        std::error_code ignored;
        if (!m_directory.empty()) std::filesystem::remove_all(m_directory, ignored);
    }

    bool usable(benchmark::State& state) {
        if (m_directory.empty() || !store->isPersistent() || m_log.errors() > 0) {
            state.SkipWithError("the store did not open on disk");
            return false;
        }
        return true;
    }

    std::filesystem::path file() const { return m_directory / "preferences.sqlite3"; }
    const CountingLog& log() const { return m_log; }

    std::unique_ptr<SqlitePreferenceStore> store;

private:
    std::filesystem::path m_directory;
    CountingLog m_log;
};

void readExistingInt(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    const std::string_view key = "Level3";
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.store->getInt(key));
}

// Alternating values so that every call is a real, committed write.
void durableIntWrite(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    const std::string_view key = "Level3";
    std::int32_t value = 0;
    for (auto _ : state) {
        value ^= 1;
        bench.store->setInt(key, value);
    }
    if (bench.store->getInt(key) != value) state.SkipWithError("the last write is not visible");
}

// The store's share of every frame: reading the clock, and asking SQLite whether another program
// changed the file once a twentieth of a second has passed.
void keepUpWithNothingToDo(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.store->keepUp());
}

// What the store's share of a frame is held to: one look at the file's status.
void fileStatusCheck(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    const std::string file = bench.file().string();
    struct stat status {};
    for (auto _ : state)
        benchmark::DoNotOptimize(stat(file.c_str(), &status));
}

// Another program (a second store on the same file, as `patrol prefs` opens it) changes a key while
// the game runs its frames at 60 a second: `seen_after_ms` is the wall-clock time from that write
// to the end of the frame whose keepUp() brought the new value in, at most and on average.
void anotherProgramsChangeSeen(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    CountingLog otherLog;
    const std::unique_ptr<SqlitePreferenceStore> other = SqlitePreferenceStore::open(bench.file(), otherLog);
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::microseconds(16'667);
    double longest = 0, total = 0;
    std::int32_t value = 1000;
    for (auto _ : state) {
        other->setInt("TotalCash", ++value);
        const auto written = Clock::now();
        auto nextFrame = written;
        while (bench.store->getInt("TotalCash") != value) {
            if (Clock::now() - written > std::chrono::seconds(2)) {
                state.SkipWithError("the change was not seen within 2 s");
                return;
            }
            nextFrame += frame;
            std::this_thread::sleep_until(nextFrame);
            bench.store->keepUp();
        }
        const double seen = std::chrono::duration<double, std::milli>(Clock::now() - written).count();
        longest = std::max(longest, seen);
        total += seen;
    }
    if (otherLog.errors() > 0 || bench.log().errors() > 0) state.SkipWithError("a store reported an error");
    state.counters["seen_after_ms_max"] = longest;
    state.counters["seen_after_ms_mean"] = total / static_cast<double>(state.iterations());
}

// Opening the game's store as it starts: checking the file whole, reading every entry into memory
// and making ready to write.
void openTheGamesStore(benchmark::State& state) {
    BenchStore bench;
    if (!bench.usable(state)) return;
    bench.store.reset();
    CountingLog log;
    for (auto _ : state)
        benchmark::DoNotOptimize(SqlitePreferenceStore::open(bench.file(), log)->getInt("Level9"));
    if (log.errors() > 0 ||
        SqlitePreferenceStore::open(bench.file(), log)->entries().size() != std::size(gameKeys))
        state.SkipWithError("the store did not open cleanly with every entry");
}

} // namespace

BENCHMARK(keepUpWithNothingToDo)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(fileStatusCheck)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(anotherProgramsChangeSeen)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(readExistingInt)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(openTheGamesStore)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(durableIntWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

/*
 * Checks the SQLite-backed preference store by writing through one store object, closing it, and
 * reading the same file through another. Two fixtures divide the work: in the first, tests run on
 * a healthy file and end with an empty log; in the second, tests start from a damaged, foreign,
 * locked or unreachable file and check the reported error themselves. Both fixtures hand out
 * stores that write to a shared log, so a test that expects errors has to clear or copy it between
 * steps. Values are compared by type and by bits, through helpers shared by the two groups.
 */
#include "engine/sqlite/SqlitePreferenceStore.h"

#include "platform/object/StandardLibrary.h"
#include "platform/object/Text.h"
#include "tests/sqlite/TestSupport.h"

#include <cmath>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>

namespace patrol {
namespace {

using ::testing::AllOf;
using testing::CaptureLog;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::readBytes;
using ::testing::SizeIs;
using testing::TempDirectory;
using testing::withShm;
using testing::withWal;
using testing::writeBytes;

using Entry = PreferenceStore::Entry;
using Write = PreferenceStore::Write;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Floats are compared by their bits so that -0.0 and 0.0 differ; NaN only has to stay NaN.
bool sameValue(const PreferenceStore::Value& a, const PreferenceStore::Value& b) {
    // The type is part of the value: an int 0 and a float 0.0f are different here, although both
    // getters of the store would read zero for either.
    if (a.index() != b.index()) return false;
    if (std::holds_alternative<std::int32_t>(a))
        return std::get<std::int32_t>(a) == std::get<std::int32_t>(b);
    const float x = std::get<float>(a);
    const float y = std::get<float>(b);
    // NaN has many bit patterns, so the bit comparison below could call two NaNs different. One
    // NaN against an ordinary number still gives false.
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    return bitCast<std::uint32_t>(x) == bitCast<std::uint32_t>(y);
}

std::string describe(const PreferenceStore::Value& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number) + " (int)";
    return std::to_string(std::get<float>(value)) + " (float)";
}

// The store holds exactly this value under this key, and the other type reads zero.
void expectHolds(const PreferenceStore& store, const Entry& entry) {
    // The trace names the key and the expected value in each failure below, which matters because
    // callers run this in loops over many entries.
    SCOPED_TRACE("key \"" + entry.key + "\" expected " + describe(entry.value));
    if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
        EXPECT_EQ(store.getInt(entry.key), *number);
        // Comparing bits demands positive zero: -0.0f has the bits 0x80000000 and would fail here,
        // while a plain == 0 would let it pass.
        EXPECT_EQ(bitCast<std::uint32_t>(store.getFloat(entry.key)), 0u);
    } else {
        EXPECT_TRUE(sameValue(store.getFloat(entry.key), entry.value))
            << "read " << store.getFloat(entry.key);
        EXPECT_EQ(store.getInt(entry.key), 0);
    }
}

// Compares the whole listing position by position, so it checks the order of the keys and the
// absence of extra ones, not just the values.
void expectEntries(const PreferenceStore& store, const std::vector<Entry>& expected) {
    const std::vector<Entry> actual = store.entries();
    // The assert leaves this helper when the sizes differ, which keeps the loop from indexing past
    // the end of the shorter list. The calling test goes on after it.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].key, expected[i].key) << "at " << i;
        EXPECT_TRUE(sameValue(actual[i].value, expected[i].value))
            << "\"" << actual[i].key << "\" holds " << describe(actual[i].value) << ", expected "
            << describe(expected[i].value);
    }
}

// Picks the setter by the type held in the variant and drops the result, so tests that care
// whether a write was saved call the setters directly.
void set(PreferenceStore& store, const Entry& entry) {
    if (const auto* number = std::get_if<std::int32_t>(&entry.value))
        store.setInt(entry.key, *number);
    else
        store.setFloat(entry.key, std::get<float>(entry.value));
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    // The two folders in between do not exist when a test starts, so the first open has to create
    // them as well as the file.
    std::filesystem::path file() const {
        return m_directory.path() / "nested" / "dir" / "preferences.sqlite3";
    }
    // Can be called repeatedly within a test: the stores share the file and the log, as two
    // programs on one file would.
    std::unique_ptr<SqlitePreferenceStore> open() { return SqlitePreferenceStore::open(file(), m_log); }

    // Fails a test that leaves an error in the log, even if its own checks passed. A test that
    // provokes an error on purpose must copy what it needs and clear the log before it ends.
    void TearDown() override { EXPECT_THAT(m_log.errors(), IsEmpty()); }

    TempDirectory m_directory;
    CaptureLog m_log;
};

TEST_F(PreferenceStoreTest, FreshStoreIsCreatedOnDiskAndEveryKeyReadsZero) {
    auto store = open();
    EXPECT_TRUE(store->isPersistent());
    EXPECT_TRUE(std::filesystem::is_regular_file(file()));
    EXPECT_EQ(store->getInt("Level1"), 0);
    EXPECT_EQ(bitCast<std::uint32_t>(store->getFloat("Level1")), 0u);
    // The empty string is an ordinary key, not an error; the listing test further down also stores
    // a value under it.
    EXPECT_EQ(store->getInt(""), 0);
    EXPECT_THAT(store->entries(), IsEmpty());
}

TEST_F(PreferenceStoreTest, ValuesRoundTripExactlyWithinTheRunAndAfterReopening) {
    // Sorted by key, so it doubles as the expected listing.
    const std::vector<Entry> samples = {
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.huge", std::numeric_limits<float>::max()},
        {"float.infinity", infinity},
        {"float.integral", 2.0f},
        {"float.lowest", std::numeric_limits<float>::lowest()},
        {"float.minusInfinity", -infinity},
        {"float.minusZero", -0.0f},
        {"float.nan", nan},
        {"float.tenth", 0.1f},
        {"float.third", 1.0f / 3.0f},
        {"int.max", std::numeric_limits<std::int32_t>::max()},
        {"int.min", std::numeric_limits<std::int32_t>::min()},
        {"int.negative", -42},
        {"int.zero", 0},
    };
    {
        // The inner scope closes the store before the file is opened again, so the second half
        // reads what reached the disk and not what the first object held in memory.
        auto store = open();
        for (const Entry& entry : samples)
            set(*store, entry);
        for (const Entry& entry : samples)
            expectHolds(*store, entry);
        expectEntries(*store, samples);
    }
    auto reopened = open();
    for (const Entry& entry : samples)
        expectHolds(*reopened, entry);
    expectEntries(*reopened, samples);
}

TEST_F(PreferenceStoreTest, OverwriteKeepsOnlyTheLastValueAndItsType) {
    // The last case is the subtle one: int 0 followed by float 0.0f reads zero through both
    // getters before and after, so just the listing, which carries the type, can show that the
    // overwrite took place.
    const struct {
        const char* name;
        PreferenceStore::Value first;
        PreferenceStore::Value second;
    } cases[] = {
        {"int then float", 7, 1.5f},       {"float then int", 2.25f, -3},         {"int then int", 7, 8},
        {"float then float", 0.5f, 0.75f}, {"zero int then zero float", 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("key.") + c.name;
        {
            auto store = open();
            set(*store, {key, c.first});
            set(*store, {key, c.second});
            // Also proves that the old type is gone: after 7 and then 1.5f, getInt has to give 0,
            // not 7.
            expectHolds(*store, {key, c.second});
            expectEntries(*store, {{key, c.second}});
        }
        auto store = open();
        expectHolds(*store, {key, c.second});
        expectEntries(*store, {{key, c.second}});
        // Empties the store for the next case, which uses the same file and expects a listing of
        // exactly one entry. This is the store's own reset(); store.reset() on the pointer, used
        // elsewhere, closes the store instead.
        store->reset();
    }
}

TEST_F(PreferenceStoreTest, DeletedKeysReadZeroAndStayDeleted) {
    {
        auto store = open();
        store->setInt("score", 10);
        store->setFloat("volume", 0.8f);
        store->setInt("kept", 1);
        store->deleteKey("score");
        store->deleteKey("volume");
        // Deleting a key that was not there has to pass without an error in the log and without
        // changing the listing.
        store->deleteKey("never.written");
        // A zero entry passed to expectHolds checks that both getters read zero, so this covers a
        // deleted int and, in the next check, a deleted float.
        expectHolds(*store, {"score", 0});
        expectHolds(*store, {"volume", 0.0f});
        expectEntries(*store, {{"kept", 1}});
    }
    {
        auto store = open();
        expectEntries(*store, {{"kept", 1}});
        // A deleted key can be written again, with either type.
        store->setFloat("score", 3.5f);
    }
    auto store = open();
    expectEntries(*store, {{"kept", 1}, {"score", 3.5f}});
}

TEST_F(PreferenceStoreTest, ResetRemovesEverythingAndTheStoreStaysWritable) {
    {
        auto store = open();
        for (int i = 0; i < 30; ++i)
            store->setInt("Level" + std::to_string(i), i);
        store->setFloat("volume", 0.5f);
        store->reset();
        EXPECT_THAT(store->entries(), IsEmpty());
        expectHolds(*store, {"Level3", 0});
        // Writes 33 where the store held 3 before the reset, so an old entry that came back could
        // not be taken for the new one.
        store->setInt("Level3", 33);
    }
    auto store = open();
    expectEntries(*store, {{"Level3", 33}});
}

TEST_F(PreferenceStoreTest, EntriesAreListedInByteOrderOfTheirKeys) {
    const std::vector<Entry> shuffled = {
        {"level3", 4}, {"Level10", 2}, {"a", 5}, {"", 6}, {"Level9", 1.0f}, {"B", 7}, {"Level3", 3},
    };
    // Byte order puts capitals before small letters ('B' 0x42, 'L' 0x4C, 'a' 0x61, 'l' 0x6C) and
    // compares digits as characters, so "Level10" comes before "Level3". An order by number or one
    // that ignores case would fail.
    const std::vector<Entry> sorted = {
        {"", 6}, {"B", 7}, {"Level10", 2}, {"Level3", 3}, {"Level9", 1.0f}, {"a", 5}, {"level3", 4},
    };
    {
        auto store = open();
        for (const Entry& entry : shuffled)
            set(*store, entry);
        expectEntries(*store, sorted);
    }
    // The temporary store lives until the end of the full expression, so the reference the helper
    // takes stays valid throughout the call.
    expectEntries(*open(), sorted);
}

TEST_F(PreferenceStoreTest, KeysMatchExactlyByteForByte) {
    // Near misses of one key: other case, a trailing space, a prefix, a longer number and a
    // non-ASCII letter. Any trimming or folding of keys would merge two of them.
    const std::vector<Entry> distinct = {
        {"Level3", 3}, {"level3", 30}, {"Level3 ", 31}, {"Level", 1}, {"Level33", 33}, {"Lèvel3", 34},
    };
    const std::string buffer = "Level9Extra";
    // Views the first six characters, "Level9", with 'E' right after them instead of a null. Code
    // that read on to the terminator would use "Level9Extra", which the test checks is still
    // unset.
    const std::string_view level9 = std::string_view(buffer).substr(0, 6);
    {
        auto store = open();
        for (const Entry& entry : distinct)
            set(*store, entry);
        // Keys the game composes at run time, and views into longer text that are not null-terminated.
        store->setInt("Level" + std::to_string(9), 9);
        // The view is "Level", so this replaces the value 1 written in the loop by 5. That is why
        // the loop after reopening skips this key and checks it on its own.
        store->setInt(std::string_view(buffer).substr(0, 5), 5);
        EXPECT_EQ(store->getInt(level9), 9);
        EXPECT_EQ(store->getInt("LEVEL3"), 0);
        EXPECT_EQ(store->getInt("Level9Extra"), 0);
    }
    auto store = open();
    for (const Entry& entry : distinct)
        if (entry.key != "Level") expectHolds(*store, entry);
    expectHolds(*store, {"Level", 5});
    EXPECT_EQ(store->getInt(level9), 9);
    // Six distinct keys plus "Level9" make seven; the write through the five-character view added
    // none.
    EXPECT_THAT(store->entries(), SizeIs(distinct.size() + 1));
}

// Another connection holding the write lock stands in for a disk that refuses writes for a while: the
// game goes on with the values it set and hears about it once; nothing that waits counts as saved; and
// once the lock goes every change reaches the file in order, a value the mirror already holds included.
TEST_F(PreferenceStoreTest, WritesThatCannotBeSavedWaitAndAreSavedOnceTheLockGoes) {
    auto store = open();
    EXPECT_EQ(store->setInt("saved", 1), Write::Saved);
    EXPECT_EQ(store->setInt("retried", 5), Write::Saved);
    EXPECT_EQ(store->setInt("untouched", 2), Write::Saved);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the store is
    // shut out from here until the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_EQ(store->setInt("retried", 6), Write::Waiting);
    EXPECT_EQ(store->setFloat("late", 2.5f), Write::Waiting);
    EXPECT_EQ(store->deleteKey("saved"), Write::Waiting);
    EXPECT_EQ(store->setInt("retried", 6), Write::Waiting) << "a value that waits is not on disk yet";
    // The listing shows the values as the game set them, waiting changes included: "saved" is gone
    // although its deletion has not reached the file.
    expectEntries(*store, {{"late", 2.5f}, {"retried", 6}, {"untouched", 2}});
    EXPECT_FALSE(store->isSaved("retried"));
    EXPECT_FALSE(store->isSaved("saved"));
    EXPECT_TRUE(store->isSaved("untouched"));
    // Four calls had to wait, but the count is by key: "retried" was set twice and counts once
    // beside "late" and "saved".
    EXPECT_EQ(store->waiting(), 3u);
    EXPECT_FALSE(store->health().saving);

    // Each try gives up within a few milliseconds; a lock that outlasts about a second of tries is
    // reported, once.
    EXPECT_THAT(m_log.errors(), IsEmpty()) << "a lock usually goes within a frame";
    int frames = 0;
    // Runs frames until the error appears, with a bound so that a store that stays silent fails
    // the size check below instead of looping for ever. No frame may claim a save while the lock
    // is held.
    for (; frames < 300 && m_log.errors().empty(); ++frames)
        EXPECT_THAT(store->keepUp(), IsEmpty());
    // More than 60 frames must pass before the report, so a lock that goes within a few frames is
    // not announced to the player.
    EXPECT_GT(frames, 60);
    for (int frame = 0; frame < 100; ++frame)
        store->keepUp();
    // Copied after 100 more frames, which shows that the report is not repeated, and then cleared
    // because TearDown demands an empty log.
    const std::vector<std::string> errors = m_log.errors();
    m_log.clear();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0],
                AllOf(HasSubstr(inQuotes(file().string())), HasSubstr("\"retried\""),
                      HasSubstr("database is locked"), HasSubstr("another program holds it locked")));

    EXPECT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    std::vector<std::string> saved;
    for (int frame = 0; frame < 200 && store->waiting() > 0; ++frame)
        for (const PreferenceStore::Change& change : store->keepUp())
            saved.push_back(change.key);
    // The order is that of the last change to each key. "retried" was the first to wait, but
    // setting it again after the deletion of "saved" moved it behind the others, although the
    // value was the same 6.
    EXPECT_THAT(saved, ElementsAre("late", "saved", "retried"));
    EXPECT_TRUE(store->health().saving);
    EXPECT_TRUE(store->isSaved("retried"));
    store.reset();
    expectEntries(*open(), {{"late", 2.5f}, {"retried", 6}, {"untouched", 2}});
}

// Another program (the prefs tool, a second copy of the game) changes the file under a running game:
// the game takes the change in before its next write and at the first frame a twentieth of a second
// of real time after it last looked, and a write of the value its old copy held still reaches the file.
TEST_F(PreferenceStoreTest, ChangesByAnotherProgramAreTakenInAndNeverMakeAWriteLookDone) {
    // The test moves this clock by hand, so the time between looks at the file does not depend on
    // the speed of the machine. The lambda holds a reference to it, so it must be declared before
    // the store and outlive it.
    std::chrono::steady_clock::time_point now{};
    auto game = SqlitePreferenceStore::open(file(), m_log, [&now] { return now; });
    game->setInt("TotalCash", 500);
    game->setInt("Level3", 1);
    {
        // A second store on the same file plays the other program. Its scope ends before the game
        // writes again, so its changes are complete by then.
        auto tool = open();
        EXPECT_EQ(tool->getInt("TotalCash"), 500);
        tool->setInt("TotalCash", 0);
        tool->deleteKey("Level3");
        tool->setFloat("Volume", 0.25f);
        tool->setInt("Touch", 1);
    }
    // The game's copy still says 500 while the file says 0. A shortcut that skipped writes equal
    // to the copy would leave 0 in the file; the listing read by the next tool shows 500.
    EXPECT_EQ(game->setInt("TotalCash", 500), Write::Saved);
    // The game had not seen this key when it asked for the deletion, yet the entry must leave the
    // file and not be passed over as already absent.
    EXPECT_EQ(game->deleteKey("Touch"), Write::Saved);
    EXPECT_EQ(game->getInt("Level3"), 0) << "the write took the other program's changes in first";
    EXPECT_EQ(game->getFloat("Volume"), 0.25f);
    {
        auto tool = open();
        expectEntries(*tool, {{"TotalCash", 500}, {"Volume", 0.25f}});
        tool->setInt("Level5", 1);
    }
    // A getter answers from memory and does not look at the file, so the new key stays unseen
    // until a frame or a write takes it in.
    EXPECT_EQ(game->getInt("Level5"), 0);
    // The returned list names changes this store saved itself. What it takes in from another
    // program is not listed, so the list is empty although Level5 can be read afterwards.
    EXPECT_THAT(game->keepUp(), IsEmpty());
    EXPECT_EQ(game->getInt("Level5"), 1);
    open()->setInt("Level6", 1);
    // One millisecond short of the twentieth of a second: a hundred frames at this time must not
    // look at the file. The extra millisecond below reaches 50 and the next frame does look.
    now += std::chrono::milliseconds(49);
    for (int frame = 0; frame < 100; ++frame)
        game->keepUp();
    EXPECT_EQ(game->getInt("Level6"), 0) << "frames that come fast ask SQLite no more often";
    now += std::chrono::milliseconds(1);
    game->keepUp();
    EXPECT_EQ(game->getInt("Level6"), 1) << "taken in within a tenth of a second";
    game.reset();
    expectEntries(*open(), {{"Level5", 1}, {"Level6", 1}, {"TotalCash", 500}, {"Volume", 0.25f}});
}

// Has no check of the log at the end, since its tests provoke errors; they count the messages
// themselves. The store sits directly in the temporary folder, so what was moved aside lies next
// to it and is easy to find.
class UnreadableStoreTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return m_directory.path() / "preferences.sqlite3"; }
    // Gives the path a damaged file is moved to: for 1, "preferences.sqlite3.corrupt-1" beside the
    // original.
    std::filesystem::path aside(int n) const {
        return m_directory.path() / ("preferences.sqlite3.corrupt-" + std::to_string(n));
    }
    std::unique_ptr<SqlitePreferenceStore> open() { return SqlitePreferenceStore::open(file(), m_log); }

    // The store in place of the damaged file holds what could still be read from it, each entry as it was
    // written, works, and keeps what is written to it.
    void expectFreshWorkingStore(std::unique_ptr<SqlitePreferenceStore> store, std::size_t fewest,
                                 std::size_t most) {
        EXPECT_TRUE(store->isPersistent());
        EXPECT_TRUE(store->health().saving);
        const std::vector<Entry> salvaged = store->entries();
        EXPECT_GE(salvaged.size(), fewest);
        EXPECT_LE(salvaged.size(), most);
        // Knows the values writeGoodStore wrote: "volume" is 0.5f and the number after the first
        // five characters of another key is its value, so "Level7" must hold 7. The altered key
        // "Lavel..." of one damage case passes by the same rule, because its number is intact.
        for (const Entry& entry : salvaged)
            EXPECT_TRUE(entry.key == "volume" ? sameValue(entry.value, 0.5f)
                                              : sameValue(entry.value, std::stoi(entry.key.substr(5))))
                << entry.key << " holds " << describe(entry.value);
        EXPECT_EQ(store->setInt("after", 1), Write::Saved);
        store.reset();
        // A log of its own shows that the second open has nothing to report, whatever the test's
        // shared log already holds.
        CaptureLog quiet;
        auto reopened = SqlitePreferenceStore::open(file(), quiet);
        EXPECT_THAT(quiet.errors(), IsEmpty());
        EXPECT_EQ(reopened->getInt("after"), 1);
        EXPECT_THAT(reopened->entries(), SizeIs(salvaged.size() + 1)) << "the salvaged entries are on disk";
    }

    // Opening creates the file if there is none, which the foreign database cases rely on. The
    // statement is checked with EXPECT, not ASSERT, so that the message is freed and the
    // connection closed even when the SQL fails.
    void runSql(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    // Leaves a closed store with 1001 entries, a thousand ints and one float: enough to spread
    // over several pages, which the damage cases below need. The entry counts they expect are
    // derived from this number.
    void writeGoodStore() {
        CaptureLog quiet;
        auto store = SqlitePreferenceStore::open(file(), quiet);
        for (int i = 0; i < 1000; ++i)
            store->setInt("Level" + std::to_string(i), i);
        store->setFloat("volume", 0.5f);
        ASSERT_THAT(quiet.errors(), IsEmpty());
    }

    TempDirectory m_directory;
    CaptureLog m_log;
};

// Repeatable bytes, the same for the same seed. The pattern repeats after 251 bytes, and another
// seed shifts it, so two damaged files made with different seeds can be told apart after they were
// moved.
std::string garbage(char seed, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 31 % 251);
    return bytes;
}

TEST_F(UnreadableStoreTest, DamagedFilesAreMovedAsideUntouchedAndTheFreshStoreKeepsWhatCanBeRead) {
    const struct {
        const char* name;
        std::function<void()> damage;
        std::size_t fewest; // entries the fresh store starts with
        std::size_t most;
    } cases[] = {
        {"garbage bytes", [this] { writeBytes(file(), garbage('x', 5000)); }, 0, 0},
        {"foreign database", [this] { runSql("CREATE TABLE scores (x); INSERT INTO scores VALUES (1);"); }, 0,
         0},
        {"preference table of another layout",
         [this] {
             // Has a table of the right name and even a plausible entry, but not the store's
             // layout, so nothing is taken over from it: the expected count is 0, not 1.
             runSql("CREATE TABLE preferences (key TEXT PRIMARY KEY, value); "
                    "INSERT INTO preferences VALUES ('Level1', 1);");
         },
         0, 0},
        {"one entry of the wrong type among 1001",
         [this] {
             writeGoodStore();
             runSql("PRAGMA ignore_check_constraints = ON; "
                    "UPDATE preferences SET value = 'fast' WHERE key = 'Level7';");
         },
         1000, 1000},
        {"broken list of free pages",
         [this] {
             writeGoodStore();
             {
                 // Deleting 500 of the 1001 entries leaves pages unused, which puts them on the
                 // free list, and leaves the 501 entries expected below. The scope closes the
                 // store so that the bytes read next are complete.
                 auto store = open();
                 for (int i = 500; i < 1000; ++i)
                     store->deleteKey("Level" + std::to_string(i));
             }
             // The first free-list page number in the header, pointed far past the end of the file. A scan of
             // the table never reads it; the first write that reuses a page would trip over it.
             std::string bytes = readBytes(file());
             // These four header bytes count the free pages. If they were zero, there would be no
             // list and the changed page number would not damage anything.
             ASSERT_NE(bytes.substr(36, 4), std::string(4, '\0')) << "no free pages to break";
             bytes.replace(32, 4, std::string("\x7f\xff\xff\xff", 4));
             writeBytes(file(), bytes);
         },
         501, 501},
        {"a flipped byte in a key of an inner page",
         [this] {
             writeGoodStore();
             // An inner page of the table holds whole entries between its pointers to the pages below;
             // "Level..." turned into "Lavel..." there sorts before every entry below it.
             std::string bytes = readBytes(file());
             // Starts at the second page, since the first begins with the file header, and steps
             // page by page. A first byte of 2 marks an inner page of an index tree, the kind
             // whose cells carry whole entries.
             std::size_t inner = 4096;
             while (inner < bytes.size() && bytes[inner] != '\x02')
                 inner += 4096;
             ASSERT_LT(inner, bytes.size()) << "the table has no inner page";
             // The two bytes at offset 12 are the first cell's position within the page, high byte
             // first: 0x0F and 0xA0 give 15 * 256 + 160 = 4000. The casts matter where char is
             // signed, as 0xA0 would otherwise count as -96.
             const std::size_t cell = inner + static_cast<unsigned char>(bytes[inner + 12]) * 256u +
                                      static_cast<unsigned char>(bytes[inner + 13]);
             const std::size_t key = bytes.find("Level", cell);
             // Makes sure the key found belongs to this page and not to a later one; a search that
             // found nothing fails here too.
             ASSERT_LT(key, inner + 4096);
             bytes[key + 1] = 'a';
             writeBytes(file(), bytes);
         },
         1001, 1001},
        {"overwritten page in the middle of the table",
         [this] {
             writeGoodStore();
             std::string bytes = readBytes(file());
             // Guarantees that the page replaced below, bytes 16384 to 20479, lies inside the file
             // with more pages after it. The noise has the length of one page, so the file keeps
             // its size.
             ASSERT_GT(bytes.size(), 6u * 4096);
             const std::string noise = garbage('q', 4096);
             bytes.replace(4 * 4096, noise.size(), noise);
             writeBytes(file(), bytes);
         },
         1, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the files of the previous case, the moved one included. If that stayed, the next
        // damaged file would go to number 2 while the checks look at number 1.
        for (const auto& leftover : std::filesystem::directory_iterator(m_directory.path()))
            std::filesystem::remove_all(leftover.path());
        c.damage();
        // Without a write-ahead log beside it, the main file holds everything, so comparing its
        // bytes before and after the move is a full comparison.
        ASSERT_FALSE(std::filesystem::exists(withWal(file())));
        const std::string original = readBytes(file());
        // Drops the previous case's error and whatever the damage step logged through the shared
        // log, so the count below is for this open alone.
        m_log.clear();

        auto store = open();

        const std::vector<std::string> errors = m_log.errors();
        ASSERT_THAT(errors, SizeIs(1));
        EXPECT_THAT(errors[0], AllOf(HasSubstr(inQuotes(file().string())),
                                     HasSubstr(inQuotes(aside(1).string())), HasSubstr("damaged"),
                                     HasSubstr("started a fresh store with the " +
                                               std::to_string(store->entries().size()))));
        EXPECT_TRUE(readBytes(aside(1)) == original) << "the moved file differs from the damaged one";
        expectFreshWorkingStore(std::move(store), c.fewest, c.most);
    }
}

TEST_F(UnreadableStoreTest, EachNewDamageGoesToTheNextFreeNumberWithItsJournalFiles) {
    const std::string first = garbage('a', 3000);
    writeBytes(file(), first);
    // Closes the store as soon as it is open: the first garbage now stands aside as number 1 and a
    // fresh store is in its place, ready to be overwritten with the second.
    open().reset();
    ASSERT_THAT(m_log.errors(), SizeIs(1));

    // The second damaged file comes with leftover journal files, which belong to it and must move with it.
    const std::string second = garbage('b', 6000);
    writeBytes(file(), second);
    writeBytes(withWal(file()), "stale wal");
    writeBytes(withShm(file()), "stale shm");
    m_log.clear();
    auto store = open();

    const std::vector<std::string> errors = m_log.errors();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0],
                AllOf(HasSubstr(inQuotes(file().string())), HasSubstr(inQuotes(aside(2).string()))));
    // The first file must still have its old bytes: the second move took a new number instead of
    // replacing it. The main file and its two journal files share the number 2, so there is no 3.
    EXPECT_TRUE(readBytes(aside(1)) == first);
    EXPECT_TRUE(readBytes(aside(2)) == second);
    EXPECT_TRUE(readBytes(withWal(aside(2))) == "stale wal");
    // SQLite rebuilds the shared-memory index on every open, so only its move is worth checking.
    EXPECT_TRUE(std::filesystem::exists(withShm(aside(2))));
    EXPECT_FALSE(std::filesystem::exists(aside(3)));
    expectFreshWorkingStore(std::move(store), 0, 0);
}

// SQLite is never handed what is not a regular file: a pipe would hold the open (and the game, or
// `patrol prefs`) for ever, waiting for bytes nobody writes.
TEST_F(UnreadableStoreTest, SomethingThatCannotBeOpenedAsAFileIsMovedAsideUnopened) {
    const auto pipe = [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); };
    const struct {
        const char* name;
        std::function<void()> put;
        std::filesystem::path moved; // what stands aside afterwards
        std::filesystem::file_type type;
    } cases[] = {
        {"a folder", [this] { std::filesystem::create_directories(file() / "inside"); }, aside(1) / "inside",
         std::filesystem::file_type::directory},
        {"a pipe", [&] { pipe(file()); }, aside(1), std::filesystem::file_type::fifo},
        {"a pipe for its journal",
         [&] {
             // The store itself is good here, but it moves aside with its journal, and the new one
             // starts empty: the 1001 entries are not carried over.
             writeGoodStore();
             pipe(withWal(file()));
         },
         withWal(aside(1)), std::filesystem::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& leftover : std::filesystem::directory_iterator(m_directory.path()))
            std::filesystem::remove_all(leftover.path());
        c.put();
        m_log.clear();
        auto store = open();
        ASSERT_THAT(m_log.errors(), SizeIs(1));
        EXPECT_THAT(m_log.errors()[0],
                    AllOf(HasSubstr(inQuotes(file().string())), HasSubstr(inQuotes(aside(1).string())),
                          HasSubstr("not a file")));
        // Asks for the type without opening anything, as reading a pipe with no writer would block
        // the test. The unchanged type shows that the thing itself was moved, not a copy of its
        // contents.
        EXPECT_EQ(std::filesystem::symlink_status(c.moved).type(), c.type);
        expectFreshWorkingStore(std::move(store), 0, 0);
    }
}

// A file that another program has locked is in use, not damaged: it stays where it is, the game starts
// without it and says so, and once the lock goes the store reads the file and saves what waited.
TEST_F(UnreadableStoreTest, AnOpenThatFailsOnALockLeavesTheFileAndCatchesUpLater) {
    writeGoodStore();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // In exclusive locking mode a connection keeps its lock after the COMMIT, so the file stays
    // locked with no transaction open until this connection is closed.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);

    auto store = open();
    const std::vector<std::string> errors = m_log.errors();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], AllOf(HasSubstr(inQuotes(file().string())), HasSubstr("cannot be opened now"),
                                 HasSubstr("another program holds it locked")));
    EXPECT_FALSE(store->hasReadFile());
    EXPECT_FALSE(store->isPersistent());
    EXPECT_FALSE(std::filesystem::exists(aside(1)));
    EXPECT_EQ(store->setInt("during.lock", 1), Write::Waiting);
    EXPECT_EQ(store->getInt("during.lock"), 1);
    // Reads zero because the file, where this key holds 999, has not been read yet; the value set
    // during the lock is already there from memory.
    EXPECT_EQ(store->getInt("Level999"), 0);
    EXPECT_FALSE(store->isSaved("Level999")) << "what the file holds is not known";
    for (int frame = 0; frame < 20; ++frame)
        EXPECT_THAT(store->keepUp(), IsEmpty());

    sqlite3_close(other);
    // The change made during the lock is what keeps this loop going. Once it is saved the file has
    // been opened and read too, so the checks after the loop can rely on both.
    for (int frame = 0; frame < 200 && store->waiting() > 0; ++frame)
        store->keepUp();
    EXPECT_EQ(store->waiting(), 0u);
    EXPECT_TRUE(store->isPersistent());
    EXPECT_EQ(store->getInt("Level999"), 999) << "the file is read once it opens";
    EXPECT_EQ(store->getInt("during.lock"), 1);
    EXPECT_THAT(m_log.errors(), SizeIs(1));
    store.reset();

    CaptureLog quiet;
    auto reopened = SqlitePreferenceStore::open(file(), quiet);
    EXPECT_THAT(quiet.errors(), IsEmpty());
    EXPECT_EQ(reopened->getInt("Level999"), 999);
    EXPECT_EQ(reopened->getInt("during.lock"), 1);
}

// A folder that cannot be made now may be made later: the values wait in memory until then.
TEST_F(UnreadableStoreTest, DirectoryThatCannotBeCreatedKeepsTheValuesUntilItCanBe) {
    // A regular file where a directory should be stops the store even for root.
    const std::filesystem::path blocker = m_directory.path() / "blocker";
    writeBytes(blocker, "not a directory");
    const std::filesystem::path target = blocker / "patrol" / "preferences.sqlite3";

    auto store = SqlitePreferenceStore::open(target, m_log);

    const std::vector<std::string> errors = m_log.errors();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], AllOf(HasSubstr(inQuotes(target.string())), HasSubstr("cannot be opened"),
                                 HasSubstr("saved once the store can be opened")));
    EXPECT_FALSE(store->isPersistent());
    EXPECT_EQ(store->setInt("Level3", 3), Write::Waiting);
    store->setFloat("volume", 0.25f);
    // A key set and deleted while nothing could be saved must not appear in the listing now, nor
    // in the file once the waiting changes are written.
    store->setInt("gone", 1);
    store->deleteKey("gone");
    expectEntries(*store, {{"Level3", 3}, {"volume", 0.25f}});
    for (int frame = 0; frame < 20; ++frame)
        store->keepUp();
    // The store must leave the obstacle as it is: it is a file in the way of the folder, not a
    // damaged store to be moved aside.
    EXPECT_EQ(readBytes(blocker), "not a directory");
    EXPECT_THAT(m_log.errors(), SizeIs(1));

    // With the obstacle gone, the store has to create both missing folders by itself during a
    // later frame, without being opened again by the caller.
    std::filesystem::remove(blocker);
    for (int frame = 0; frame < 200 && store->waiting() > 0; ++frame)
        store->keepUp();
    EXPECT_TRUE(store->isPersistent());
    store.reset();
    CaptureLog quiet;
    expectEntries(*SqlitePreferenceStore::open(target, quiet), {{"Level3", 3}, {"volume", 0.25f}});
}

} // namespace
} // namespace patrol

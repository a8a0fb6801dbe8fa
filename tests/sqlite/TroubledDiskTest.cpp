#include "engine/sqlite/SqlitePreferenceStore.h"
#include "platform/object/Text.h"
#include "tests/sqlite/TestSupport.h"
#include "tests/sqlite/TroubledFolder.h"

#include <algorithm>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace patrol {
namespace {

using ::testing::AllOf;
using testing::CaptureLog;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using testing::TroubledFolder;
using Write = PreferenceStore::Write;

constexpr int savedKeys = 300;

// Each case runs on a real file system where this process may make the trouble, and always through
// SQLite's file layer, so the cases hold on every machine; each says on its output which it used.
class TroubledDiskTest : public ::testing::TestWithParam<TroubledFolder::Medium> {
protected:
    std::filesystem::path file() const { return m_folder.path() / "preferences.sqlite3"; }
    std::unique_ptr<SqlitePreferenceStore> open() { return SqlitePreferenceStore::open(file(), m_log); }

    void writeSavedStore() {
        CaptureLog quiet;
        auto store = SqlitePreferenceStore::open(file(), quiet);
        for (int i = 0; i < savedKeys; ++i)
            ASSERT_EQ(store->setInt("Level" + std::to_string(i), i), Write::Saved);
        ASSERT_THAT(quiet.errors(), IsEmpty());
    }
    void say() {
        std::cout << "[ medium   ] " << m_folder.how() << '\n';
        RecordProperty("medium", m_folder.how());
    }
    // keepUp() a frame at a time, as the game calls it, until nothing waits (at most ten seconds of frames).
    static std::size_t framesUntilSaved(SqlitePreferenceStore& store) {
        std::size_t frames = 0;
        while (store.waiting() > 0 && frames < 600) {
            store.keepUp();
            ++frames;
        }
        return frames;
    }
    void expectNothingMovedAside() {
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
            EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr("corrupt")));
    }
    void expectSavedOnReopen(int extraKey) {
        CaptureLog quiet;
        auto reopened = SqlitePreferenceStore::open(file(), quiet);
        EXPECT_THAT(quiet.errors(), IsEmpty());
        for (int i = 0; i < savedKeys; ++i)
            ASSERT_EQ(reopened->getInt("Level" + std::to_string(i)), i);
        EXPECT_EQ(reopened->getInt("TotalCash"), extraKey);
    }

    TroubledFolder m_folder{GetParam()};
    CaptureLog m_log;
};

// SQLite cannot grow the "-shm" file of a full disk and says "disk I/O error" while the store opens.
// That is the machine's fault, not the file's.
TEST_P(TroubledDiskTest, FullDiskAtOpenMovesNothingReadsEverythingAndSavesOnceSpaceReturns) {
    std::string why;
    if (!m_folder.canFill(why)) GTEST_SKIP() << why;
    writeSavedStore();
    m_folder.fill();
    say();

    auto store = open();
    const std::vector<std::string> errors = m_log.errors();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], AllOf(HasSubstr(inQuotes(file().string())), HasSubstr("cannot be written now"),
                                 HasSubstr("300 saved entries"), Not(HasSubstr("moved"))));
    EXPECT_TRUE(store->hasReadFile());
    EXPECT_FALSE(store->health().saving);
    EXPECT_EQ(store->getInt("Level299"), 299);
    expectNothingMovedAside();

    EXPECT_EQ(store->setInt("TotalCash", 500), Write::Waiting);
    EXPECT_FALSE(store->isSaved("TotalCash"));
    EXPECT_TRUE(store->isSaved("Level3"));
    EXPECT_EQ(store->getInt("TotalCash"), 500);
    for (int frame = 0; frame < 100; ++frame)
        store->keepUp();
    EXPECT_EQ(store->waiting(), 1u) << "nothing can be saved while the disk is full";

    m_folder.recover();
    EXPECT_LT(framesUntilSaved(*store), 600u);
    EXPECT_TRUE(store->health().saving);
    EXPECT_TRUE(store->isSaved("TotalCash"));
    EXPECT_THAT(m_log.errors(), SizeIs(1)) << "a full disk is reported once";
    store.reset();
    expectSavedOnReopen(500);
}

// The disk fills up during play: every write reported saved is on disk, every other one waits and is
// saved once there is room again.
TEST_P(TroubledDiskTest, DiskFillingUpDuringPlayLosesNothingReportedSaved) {
    std::string why;
    if (!m_folder.canFill(why)) GTEST_SKIP() << why;
    writeSavedStore();
    auto store = open();
    ASSERT_TRUE(store->isPersistent());
    m_folder.fill();
    say();

    // The journal has room for a few writes before it has to grow.
    int written = 0;
    int firstWaiting = -1;
    for (; written < 5000 && firstWaiting < 0; ++written)
        if (store->setInt("Level" + std::to_string(written % savedKeys), written) == Write::Waiting)
            firstWaiting = written;
    ASSERT_GE(firstWaiting, 0) << "the disk never filled up";
    EXPECT_EQ(store->setInt("TotalCash", 7), Write::Waiting) << "later writes wait behind the first";
    ASSERT_THAT(m_log.errors(), SizeIs(1));
    EXPECT_THAT(m_log.errors()[0], AllOf(HasSubstr("could not save"), HasSubstr("full")));

    m_folder.recover();
    EXPECT_LT(framesUntilSaved(*store), 600u);
    store.reset();
    CaptureLog quiet;
    auto reopened = SqlitePreferenceStore::open(file(), quiet);
    EXPECT_THAT(quiet.errors(), IsEmpty());
    for (int i = std::max(0, written - savedKeys); i < written; ++i)
        EXPECT_EQ(reopened->getInt("Level" + std::to_string(i % savedKeys)), i);
    EXPECT_EQ(reopened->getInt("TotalCash"), 7);
}

// Switching a store to its journal needs new files, which a read-only folder or mount refuses: the
// store is read without the journal, writes wait, and nothing is taken for damage.
TEST_P(TroubledDiskTest, ReadOnlyFolderIsReadAndSavedToOnceItCanBeWritten) {
    std::string why;
    if (!m_folder.canMakeReadOnly(why)) GTEST_SKIP() << why;
    writeSavedStore();
    m_folder.makeReadOnly();
    say();

    auto store = open();
    const std::vector<std::string> errors = m_log.errors();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], AllOf(HasSubstr(inQuotes(file().string())), HasSubstr("cannot be written now"),
                                 HasSubstr("300 saved entries"), Not(HasSubstr("unreadable"))));
    EXPECT_EQ(store->getInt("Level299"), 299);
    EXPECT_FALSE(store->isPersistent());
    EXPECT_EQ(store->setInt("TotalCash", 40), Write::Waiting);
    EXPECT_FALSE(store->health().saving);
    EXPECT_EQ(store->saveWaiting(std::chrono::milliseconds(50)).size(), 0u);
    expectNothingMovedAside();

    m_folder.recover();
    EXPECT_LT(framesUntilSaved(*store), 600u);
    EXPECT_TRUE(store->isPersistent());
    store.reset();
    expectSavedOnReopen(40);
}

// A damaged file that cannot be moved out of a read-only folder stays as it is; the game plays with
// what could still be read from it.
TEST_P(TroubledDiskTest, DamagedFileInAReadOnlyFolderStaysWhereItIs) {
    std::string why;
    if (!m_folder.canMakeReadOnly(why)) GTEST_SKIP() << why;
    const std::string bytes(4000, 'z');
    testing::writeBytes(file(), bytes);
    m_folder.makeReadOnly();
    say();

    auto store = open();
    const std::vector<std::string> errors = m_log.errors();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0],
                AllOf(HasSubstr(inQuotes(file().string())), HasSubstr("damaged"), HasSubstr("moved aside")));
    EXPECT_FALSE(store->isPersistent());
    EXPECT_EQ(store->setInt("Level1", 1), Write::Waiting);
    EXPECT_EQ(store->getInt("Level1"), 1);
    m_folder.recover();
    EXPECT_TRUE(testing::readBytes(file()) == bytes);
    expectNothingMovedAside();
}

INSTANTIATE_TEST_SUITE_P(Media, TroubledDiskTest,
                         ::testing::Values(TroubledFolder::Medium::Real, TroubledFolder::Medium::Simulated),
                         [](const ::testing::TestParamInfo<TroubledFolder::Medium>& info) {
                             return info.param == TroubledFolder::Medium::Real ? "RealFileSystem"
                                                                               : "SqliteFileLayer";
                         });

} // namespace
} // namespace patrol

#include "engine/Timeline.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sstream>

namespace patrol::test {
namespace {

using ::testing::ElementsAre;

// The kind and text of each printed timeline line, without its time stamp.
std::vector<std::string> events(const std::string& printed) {
    std::vector<std::string> result;
    std::istringstream lines(printed);
    std::string line;
    while (std::getline(lines, line))
        result.push_back(line.substr(line.find_first_not_of(' ', line.find(" f") + 8)));
    return result;
}

// A write is shown stored only once it is on disk: one that has to wait is an "unsaved" line, and its
// "pref" line comes in the frame that saves it; the world counts both.
TEST(PreferenceTimeline, AWriteThatWaitsIsShownStoredOnlyInTheFrameThatSavesIt) {
    TestWorld tw;
    Timeline timeline(tw.world.clock());
    std::ostringstream printed;
    timeline.printTo(&printed);
    tw.world.attachTimeline(&timeline);
    tw.world.openPreferences();
    PreferenceStore& store = tw.world.preferences();
    EXPECT_EQ(store.setInt("Level0", 1), PreferenceStore::Write::Saved);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((tw.data.path() / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(store.setInt("Level1", 1), PreferenceStore::Write::Waiting);
    tw.world.stepFrames(5);
    const std::string whileLocked = printed.str();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    for (int frame = 0; frame < 200 && store.waiting() > 0; ++frame)
        tw.world.step();

    const std::string locked = "database is locked: another program holds it locked";
    EXPECT_THAT(events(printed.str()),
                ElementsAre("store   opened with 0 keys", "pref    Level0 = 1",
                            "unsaved Level1 = 1 (" + locked + ")", "store   not saving: " + locked,
                            "pref    Level1 = 1", "store   saving again"));
    EXPECT_EQ(events(whileLocked).size(), 4u) << "nothing is shown stored while the lock holds";
    EXPECT_EQ(tw.world.preferenceWrites().waited, 1u);
    EXPECT_EQ(tw.world.preferenceWrites().savedLate, 1u);
    EXPECT_EQ(tw.errorLines(), 0) << "a lock that goes within a second is no error";
}

} // namespace
} // namespace patrol::test

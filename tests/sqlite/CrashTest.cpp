#include "tests/sqlite/KillRounds.h"
#include "tests/sqlite/TestSupport.h"

#include <gtest/gtest.h>

namespace patrol {
namespace {

// A short run of what build/tests/sqlite/patrol-store-crash does at length (README, "The store under
// stress").
TEST(PreferenceStoreCrashTest, EveryAcknowledgedWriteSurvivesBothWritersBeingKilled) {
    testing::TempDirectory directory;
    const testing::KillRoundsResult result =
        testing::runKillRounds(directory.path() / "preferences.sqlite3", 25, 20240611);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.lost, 0u);
    EXPECT_EQ(result.kills, 50);
    EXPECT_GT(result.acknowledged, 500u);
}

} // namespace
} // namespace patrol

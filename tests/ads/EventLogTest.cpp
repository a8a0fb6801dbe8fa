/*
 * Checks the text side of ad event logging: which line each event, level message or plain message
 * puts into a LogHub, and when it writes nothing. The fixture captures the hub's output, the tests
 * call the static log helpers with that hub, and texts() turns the captured lines into strings to
 * compare. The helpers also obey the process-wide flag AdmobAdsManager::Logs, so state is reset
 * before each test. Captured lines pile up within a test unless it clears them.
 */
#include "ads/AdmobAdsManager.h"
#include "ads/Admob_LogHelper.h"
#include "ads/Logging.h"
#include "engine/LogHub.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace patrol::test {
namespace {

class EventLogTest : public ::testing::Test {
protected:
    // Logs is static and the gate test ends with it set to true; a later test inheriting that
    // value would capture no gated line at all.
    EventLogTest() {
        ProcessState::reset();
        log.capture();
    }

    // Checks the level on the way, so every test that compares texts also requires Info. The
    // expectation is not fatal: a line at another level is reported and still collected.
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const auto& line : log.captured()) {
            EXPECT_EQ(line.level, LogLevel::Info) << line.text;
            all.push_back(line.text);
        }
        return all;
    }

    LogHub log;
};

TEST_F(EventLogTest, EventTextsFollowTheVocabularyLetterForLetter) {
    // Samples of every family, the misspellings and the medium tier the medium banner's show uses.
    const std::map<int, std::string> expected = {
        {0, "AdmobInitializing"},
        {1, "AdmobInitialized"},
        {4, "Admob_iAd_LoadRequest_L_Ecpm"},
        {8, "Admob_iAd_WillDisplay_H_Ecpm"},
        {11, "Admob_iAd_Displayed_H_Ecpm"},
        {14, "Admob_iAd_NoInventery_H_Ecpm"},
        {22, "Admob_iAd_Loaded_L_Ecpm"},
        {30, "Admob_AB_Loaded_M_Ecpm"},
        {37, "Admob_AB_NoInventory_L_Ecpm"},
        {42, "Admob_MB_ShowCall_M_Ecpm"},
        {44, "Admob_MB_Loaded_H_Ecpm"},
        {47, "Admob_MB_Displayed_H_Ecpm"},
        {50, "Admob_MB_NoInventory_H_Ecpm"},
        {53, "Admob_rAd_LoadRequest_H_Ecpm"},
        {56, "Admob_rAd_ShowCall_H_Ecpm"},
        {59, "Admob_rAd_WillDisplay_H_Ecpm"},
        {62, "Admob_rAd_Displayed_H_Ecpm"},
        {66, "Admob_rAd_NoInventery_M_Ecpm"},
        {73, "Admob_rAd_Loaded_L_Ecpm"},
        {77, "Admob_riAd_LoadRequest_H_Ecpm"},
        {80, "Admob_riAd_ShowCall_H_Ecpm"},
        {85, "Admob_riAd_NoInventery_L_Ecpm"},
        {86, "Admob_riAd_Displayed_H_Ecpm"},
        {87, "Admob_riAd_Closed_H_Ecpm"},
        {90, "Admob_riAd_Closed_M_Ecpm"},
        {93, "Admob_riAd_Closed_L_Ecpm"},
    };
    // Clearing first leaves one event's output to compare, so a line written twice fails as well
    // as a wrong one.
    for (const auto& [value, text] : expected) {
        log.clearCaptured();
        Admob_LogHelper::LogSender(log, static_cast<AdmobEvents>(value));
        EXPECT_EQ(texts(), std::vector<std::string>{"GR >> " + text}) << "event " << value;
    }
}

TEST_F(EventLogTest, EventsWithoutTextAndValuesOutsideTheEnumerationWriteNothing) {
    for (const int value : {74, 75, 76, 88, 91, 94, 95, -1, 1000}) {
        Admob_LogHelper::LogSender(log, static_cast<AdmobEvents>(value));
        EXPECT_TRUE(log.captured().empty()) << "event " << value;
    }
    // Every other value has a text of its own.
    std::set<std::string> distinct;
    // The set merges equal texts, so two events sharing one would lower the count. Values 0 to 94
    // without 74, 75, 76, 88, 91 and 94 leave 89.
    for (int value = 0; value < admobEventCount; ++value)
        if (!admobEventText(static_cast<AdmobEvents>(value)).empty())
            distinct.insert(std::string(admobEventText(static_cast<AdmobEvents>(value))));
    EXPECT_EQ(distinct.size(), 89u);
}

// The fail line alone has "Number" before its value, and an empty mode name leaves two underscores
// in a row, as in LevelComplete__Level_120.
TEST_F(EventLogTest, LevelLinesWriteTheNumberInPlainDecimal) {
    Admob_LogHelper::MissionOrLevelStartedEventLog(log, "Career", 7);
    Admob_LogHelper::MissionOrLevelFailEventLog(log, "Career", -3);
    Admob_LogHelper::MissionOrLevelCompletedEventLog(log, "Course", 0);
    Admob_LogHelper::MissionOrLevelCompletedEventLog(log, "", 120);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "GR >> LevelStarted_Career_Level_7", "GR >> LevelFail_Career_Level_Number_-3",
                           "GR >> LevelComplete_Course_Level_0", "GR >> LevelComplete__Level_120"}));
}

TEST_F(EventLogTest, TheGateSilencesEveryGatedWayOfWriting) {
    struct Case {
        bool silenced;
        std::vector<std::string> expected;
    };
    // The flag works against its name: true silences. The open case runs first and shows that all
    // four calls do write, so the empty result afterwards is down to the flag.
    for (const Case& c :
         {Case{false, {"GR >> x", "GR >> AdmobInitialized", "plain", "GR >> LevelStarted_M_Level_1"}},
          Case{true, {}}}) {
        log.clearCaptured();
        AdmobAdsManager::Logs = c.silenced;
        Admob_LogHelper::LogGAEvent(log, "x");
        Admob_LogHelper::LogSender(log, AdmobEvents::Initialized);
        Logging::Log(log, "plain");
        Admob_LogHelper::MissionOrLevelStartedEventLog(log, "M", 1);
        EXPECT_EQ(texts(), c.expected) << "silenced " << c.silenced;
    }
}

} // namespace
} // namespace patrol::test

/*
 * Gives each ad test its own world holding a real ads manager and a loading screen, and reads back
 * what was logged. The constructor builds the world through restart, then boot sets up the
 * simulated network, loads the scene and keeps the manager pointer the other helpers rely on, so
 * boot comes first in a run. The log queries read the lines captured since the last clear.
 */
#include "AdsFixture.h"

#include "ads/LoadingAds.h"

#include <algorithm>

namespace patrol::test {

namespace {

// Only the interstitial slot varies, so the unit requested for it tells whether the test or the
// live record is in use.
nlohmann::json record(const std::string& interstitial) {
    return {{"Orvix_Interstitial_ID", unit::orvixInterstitial},
            {"Orvix_RewardedVideo", unit::orvixRewarded},
            {"Intersitial", interstitial},
            {"SmallBanner_L_High_Ecpm", unit::firstBanner},
            {"SmallBanner_R_High_Ecpm", unit::secondBanner},
            {"SmallBannerBottom_L_High_Ecpm", unit::thirdHigh},
            {"SmallBannerBottom_L_Medium_Ecpm", unit::thirdMedium},
            {"MediumBanner_High_Ecpm", unit::medium},
            {"RewardedVideo", unit::rewarded},
            {"RewardedInt", unit::rewardedInt},
            {"appOpenAdOrientation", 3},
            {"appOpenId", unit::appOpen}};
}

} // namespace

AdsTest::AdsTest() {
    restart();
}

void AdsTest::restart() {
    // Destroying the old world first matters: assigning the new one directly would construct it
    // while the old one still existed.
    m_test.reset();
    m_manager = nullptr;
    m_test = std::make_unique<TestWorld>();
}

AdsTest::~AdsTest() = default;

void AdsTest::boot(const Boot& options) {
    // Set before the scene loads, so the manager meets these adapters and this network state from
    // its start.
    sim().settings().adapters = options.adapters;
    setNetwork(options.network);
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "AdmobAdsManager"},
           {"components",
            {{{"type", "AdmobAdsManager"},
              {"EnableTestModeAds", options.testMode},
              {"DisableDebugLogs", !options.gateOpen},
              {"Loading", "AdmobAdsManager/Loading"},
              {"AndroidAdmob_ID", record(unit::liveInterstitial)},
              {"TestAdmob_ID", record(unit::interstitial)}}}},
           {"children",
            {{{"name", "Loading"},
              {"active", false},
              {"components", {{{"type", "LoadingAds"}, {"handler", "AdmobAdsManager"}}}}}}}}}}};
    m_test->load(scene);
    m_manager = AdmobAdsManager::Instance.get();
    // ASSERT_NE returns from the enclosing function on failure, so boot has to stay void.
    ASSERT_NE(m_manager, nullptr);
    // Start, the initialise request, and its report 0.2 s later.
    advance(0.25);
}

void AdsTest::leaveAndReturn() {
    world().setApplicationPaused(true);
    frames(1);
    world().setApplicationPaused(false);
    frames(1);
}

std::vector<std::string> AdsTest::lines() const {
    std::vector<std::string> texts;
    for (const auto& line : m_test->world.logHub().captured())
        texts.push_back(line.text);
    return texts;
}

std::vector<std::string> AdsTest::errorLines() const {
    std::vector<std::string> texts;
    for (const auto& line : m_test->world.logHub().captured())
        if (line.level == LogLevel::Error) texts.push_back(line.text);
    return texts;
}

// Matches whole texts at any level: a line that merely contains the text is not counted.
int AdsTest::count(const std::string& text) const {
    const auto& captured = m_test->world.logHub().captured();
    return static_cast<int>(std::count_if(captured.begin(), captured.end(),
                                          [&](const LogHub::Line& line) { return line.text == text; }));
}

std::string responseText(int responseNumber) {
    return "Response ID: sim-response-" + std::to_string(responseNumber) +
           ", Mediation Adapter Class Name: com.google.ads.mediation.admob.AdMobAdapter";
}

} // namespace patrol::test

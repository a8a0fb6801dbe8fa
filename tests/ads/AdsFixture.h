#pragma once

#include "ads/AdmobAdsManager.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace patrol::test {

// The units of the test record, one per slot, so that the simulation's record tells them apart.
namespace unit {
inline const std::string interstitial = "test/interstitial";
inline const std::string firstBanner = "test/banner-first";
inline const std::string secondBanner = "test/banner-second";
inline const std::string thirdHigh = "test/banner-third-high";
inline const std::string thirdMedium = "test/banner-third-medium";
inline const std::string medium = "test/banner-medium";
inline const std::string rewarded = "test/rewarded";
inline const std::string rewardedInt = "test/rewarded-interstitial";
inline const std::string appOpen = "test/app-open";
inline const std::string orvixInterstitial = "orvix/interstitial";
inline const std::string orvixRewarded = "orvix/rewarded";
inline const std::string liveInterstitial = "live/interstitial";
} // namespace unit

inline const std::string mobileAds = "com.google.android.gms.ads.MobileAds";
inline const std::string exampleClass = "com.google.ads.mediation.sample.ExampleClass";

// The real manager in the real world, in front of the simulated network. Every test starts from
// the process-wide ad state a fresh run has.
class AdsTest : public ::testing::Test {
protected:
    struct Boot {
        std::vector<std::pair<std::string, AdapterStatus>> adapters{
            {mobileAds, {AdapterState::Ready, "Ready"}}};
        bool testMode = true;
        bool gateOpen = true; // DisableDebugLogs false
        bool network = true;
    };

    AdsTest();
    ~AdsTest() override;
    // A new run: a fresh world and the process-wide ad state of a fresh process, for table cases.
    void restart();

    // Loads the first scene (the manager and its loading screen) and runs until the initialisation
    // report has been handled.
    void boot(const Boot& options);
    void boot() { boot(Boot{}); }

    AdmobAdsManager& manager() { return *m_manager; }
    AdSimulation& sim() { return m_test->headless.ads(); }
    AdUnitBehaviour& unitBehaviour(const std::string& id) { return sim().settings().units[id]; }
    World& world() { return m_test->world; }
    SceneObject& loadingScreen() { return m_test->object("AdmobAdsManager/Loading"); }

    void advance(double seconds) { world().advance(seconds); }
    void frames(std::uint64_t count) { world().stepFrames(count); }
    void setNetwork(bool reachable) { m_test->headless.device().settings().networkReachable = reachable; }
    // The application goes to the background and comes back, each delivered in the next frame.
    void leaveAndReturn();

    // Log texts from now on (captured lines are cleared).
    void clearLog() { world().logHub().clearCaptured(); }
    std::vector<std::string> lines() const;
    std::vector<std::string> errorLines() const;
    int count(const std::string& text) const;
    int calls(const std::string& name, const std::string& adUnitId = {}) const {
        return m_test->headless.ads().callCount(name, adUnitId);
    }
    const BannerState* banner(const std::string& adUnitId) { return sim().banner(adUnitId); }

private:
    std::unique_ptr<TestWorld> m_test;
    AdmobAdsManager* m_manager = nullptr;
};

// Answers of the network to one load.
inline AdAnswer filled() {
    return {true, adsim::noFill(), std::nullopt};
}
inline AdAnswer filledAfter(double seconds) {
    return {true, adsim::noFill(), seconds};
}
inline AdAnswer noFill() {
    return {false, adsim::noFill(), std::nullopt};
}

// The sim's description of an answer from the default adapter, as the manager writes it.
std::string responseText(int responseNumber);

} // namespace patrol::test

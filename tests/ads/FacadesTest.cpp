// The scene façades driving the real ad manager over the simulated network: what each button
// operation and each enable and disable puts on the screen.

#include "ads/AdCallBack.h"
#include "ads/AdmobAdsManager.h"
#include "ads/AdsController.h"
#include "ads/LoadingAds.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace patrol::test {
namespace {

// One unit per slot, named after where its ads appear.
nlohmann::json facadeScene() {
    // The unit names double as keys: tests pass "first" or "medium" to callCount. Loading, Inter
    // and Left start inactive, so that a test or the manager sets off their behaviour by
    // activating them. AdCallBack and AdsController share one object, and the controller's
    // "adcall" reference points back to it.
    return nlohmann::json::parse(R"({"objects": [
        {"name": "AdManager",
         "components": [{"type": "AdmobAdsManager", "Loading": "AdManager/Loading",
                         "AndroidAdmob_ID": {"Intersitial": "interstitial",
                                             "SmallBanner_L_High_Ecpm": "first",
                                             "SmallBanner_R_High_Ecpm": "second",
                                             "SmallBannerBottom_L_High_Ecpm": "third-high",
                                             "SmallBannerBottom_L_Medium_Ecpm": "third-medium",
                                             "MediumBanner_High_Ecpm": "medium",
                                             "RewardedVideo": "rewarded", "RewardedInt": "rewarded-int",
                                             "appOpenId": "app-open"}}],
         "children": [{"name": "Loading", "active": false,
                       "components": [{"type": "LoadingAds", "handler": "AdManager"}]}]},
        {"name": "Facade",
         "components": [{"type": "AdCallBack"}, {"type": "AdsController", "adcall": "Facade"}]},
        {"name": "Inter", "active": false, "components": [{"type": "Adsinter"}]},
        {"name": "Left", "active": false, "components": [{"type": "bannerleft"}]}
    ]})");
}

// One simulated run with the façade scene loaded. The constructor does not advance time, so tests
// first advance two seconds to let the SDK start and the first loads be answered.
struct FacadeWorld {
    // `initialise`: whether the SDK reports a ready adapter, so that shows act.
    explicit FacadeWorld(bool initialise = true, const std::vector<std::string>& failingUnits = {})
        : test({}, settings(initialise, failingUnits)) {
        test.load(facadeScene());
    }
    // Static because the constructor calls it to build `test`, before the object has any member to
    // work with.
    static HeadlessHost::Settings settings(bool initialise, const std::vector<std::string>& failingUnits) {
        HeadlessHost::Settings settings;
        if (!initialise) settings.ads.adapters.clear();
        // Ads stay up until the test closes them.
        settings.ads.user.closeFullScreenAfterSeconds.reset();
        for (const std::string& unit : failingUnits) {
            // Starts from a copy of the default behaviour and changes the fill alone, so a failing
            // unit differs from the others in nothing else.
            AdUnitBehaviour failing = settings.ads.defaultUnit;
            failing.otherwise.fill = false;
            settings.ads.units[unit] = failing;
        }
        return settings;
    }

    World& world() { return test.world; }
    AdSimulation& ads() { return test.headless.ads(); }
    // Presses a button the way a scene would, by looking the operation up by name on the
    // registered component type. The fatal assertions end this method and not the calling test,
    // which carries on after a misspelt name, though it is marked as failed.
    void call(const std::string& typeName, const std::string& operation) {
        SceneObject& facade = test.object("Facade");
        for (const auto& component : facade.components())
            if (component->type().name() == typeName) {
                const ComponentType::Operation* found = component->type().operation(operation);
                ASSERT_NE(found, nullptr) << typeName << " registers no " << operation;
                found->call(*component, 0);
                return;
            }
        FAIL() << "no " << typeName << " on the façade";
    }
    std::set<AdPosition> visibleBanners() {
        // A set of positions makes the order of creation irrelevant, but two visible banners at
        // the same position count as one.
        std::set<AdPosition> visible;
        for (const BannerState& banner : ads().banners())
            if (banner.visible()) visible.insert(banner.position);
        return visible;
    }
    // Empty when no full-screen ad is up, so a test can compare it directly with a format or with
    // nullopt.
    std::optional<AdFormat> fullScreen() {
        const auto up = ads().fullScreen();
        return up ? std::optional<AdFormat>(up->format) : std::nullopt;
    }
    // Counts lines at error level; the same text logged at another level is left out.
    int errorsContaining(const std::string& text) {
        const auto& lines = test.world.logHub().captured();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.level == LogLevel::Error && line.text.find(text) != std::string::npos;
        }));
    }

    TestWorld test;
};

using Positions = std::set<AdPosition>;
constexpr AdPosition topLeft = AdPosition::TopLeft, topRight = AdPosition::TopRight,
                     bottomLeft = AdPosition::BottomLeft, bottomRight = AdPosition::BottomRight;

// One row of the button table. Rows may stop early, and the defaults then still assert something:
// a row without `visible` or `fullScreen` expects no banner and no full-screen ad.
struct Button {
    const char* name;
    std::vector<std::string> before; // "Type.operation" calls, each followed by a second of answers
    std::string press;               // "Type.operation"
    bool initialise;
    Positions visible = {};
    std::optional<AdFormat> fullScreen = {};
    // Units that are not listed go unchecked. A listed 0 is a real expectation: LoadLeftBanner
    // uses it to state that the second banner's view was not created.
    std::map<std::string, int> bannersCreated = {}; // by unit, over the whole run
};

// With the "MobileAds" adapter the manager has loaded the medium banner, the third small banner and
// an interstitial by itself; the top banners wait for a scene to ask.
const Button buttons[] = {
    {"LoadSmallBanner", {}, "AdCallBack.Load_SmallBanner", true, {}, {}, {{"first", 1}, {"second", 1}}},
    {"LoadLeftBanner", {}, "AdCallBack.loadleftbanner", true, {}, {}, {{"first", 1}, {"second", 0}}},
    {"LoadRightBanner", {}, "AdCallBack.loadrightbanner", true, {}, {}, {{"first", 0}, {"second", 1}}},
    {"LoadLeftBannerBottom", {}, "AdCallBack.loadleftbannerbottom", false, {}, {}, {{"third-high", 1}}},
    {"ShowSmallBanner",
     {"AdCallBack.Load_SmallBanner"},
     "AdCallBack.Show_SmallBanner",
     true,
     {topLeft, topRight}},
    {"ShowSmallBannerRightShowsBoth",
     {"AdCallBack.Load_SmallBanner"},
     "AdCallBack.Show_SmallBanner_Right",
     true,
     {topLeft, topRight}},
    {"ShowLeftBanner", {"AdCallBack.Load_SmallBanner"}, "AdCallBack.showleftbanner", true, {topLeft}},
    {"ShowRightBanner", {"AdCallBack.Load_SmallBanner"}, "AdCallBack.showrightbanner", true, {topRight}},
    {"HideSmallBanner",
     {"AdCallBack.Load_SmallBanner", "AdCallBack.Show_SmallBanner"},
     "AdCallBack.Hide_SmallBanner",
     true,
     {}},
    {"HideSmallBannerRightHidesBoth",
     {"AdCallBack.Load_SmallBanner", "AdCallBack.Show_SmallBanner"},
     "AdCallBack.Hide_SmallBanner_Right",
     true,
     {}},
    {"HideLeftBanner",
     {"AdCallBack.Load_SmallBanner", "AdCallBack.Show_SmallBanner"},
     "AdCallBack.hideleftbanner",
     true,
     {topRight}},
    {"HideRightBanner",
     {"AdCallBack.Load_SmallBanner", "AdCallBack.Show_SmallBanner"},
     "AdCallBack.hiderightbanner",
     true,
     {topLeft}},
    // The bottom banner is asked for again, finds itself loaded and is shown at bottom-right.
    {"ShowSmallBannerBottom",
     {},
     "AdCallBack.showsmallbennerbottom",
     true,
     {bottomRight},
     {},
     {{"third-high", 1}}},
    {"HideSmallBannerBottom",
     {"AdCallBack.showsmallbennerbottom"},
     "AdCallBack.hidesmallbannerbottom",
     true,
     {}},
    {"ShowLargeBanner", {}, "AdCallBack.Show_LargeBanner", true, {bottomLeft}},
    {"HideLargeBanner", {"AdCallBack.Show_LargeBanner"}, "AdCallBack.Hide_LargeBanner", true, {}},
    {"ShowInterstitial", {}, "AdCallBack.showinterstitial", true, {}, AdFormat::Interstitial},
    {"OrvixInterstitialMain", {}, "AdCallBack.Orvix_InterstitialMain_Ad", true, {}, AdFormat::Interstitial},
    {"OrvixInterstitialGame", {}, "AdCallBack.Orvix_InterstitialGame_Ad", true, {}, AdFormat::Interstitial},
    {"InterstitialMain", {}, "AdCallBack.Show_Admob_InterstitialMain", true, {}, AdFormat::Interstitial},
    {"InterstitialGame", {}, "AdCallBack.Show_Admob_InterstitialGame", true, {}, AdFormat::Interstitial},
    // Nothing shows before the SDK is initialised.
    {"ShowSmallBannerUninitialised",
     {"AdCallBack.Load_SmallBanner"},
     "AdCallBack.Show_SmallBanner",
     false,
     {},
     {},
     {{"first", 1}}},
    {"ShowInterstitialUninitialised", {}, "AdCallBack.showinterstitial", false, {}, {}},
    // The controller's buttons, each passed on to the façade.
    {"ControllerShowTopLeftShowsBoth",
     {"AdCallBack.Load_SmallBanner"},
     "AdsController.ShowTopLeft",
     true,
     {topLeft, topRight}},
    {"ControllerShowTopRightShowsBoth",
     {"AdCallBack.Load_SmallBanner"},
     "AdsController.ShowTopRight",
     true,
     {topLeft, topRight}},
    {"ControllerHideTopLeftHidesBoth",
     {"AdCallBack.Load_SmallBanner", "AdCallBack.Show_SmallBanner"},
     "AdsController.HideTopLeft",
     true,
     {}},
    {"ControllerHideTopRightHidesBoth",
     {"AdCallBack.Load_SmallBanner", "AdCallBack.Show_SmallBanner"},
     "AdsController.HideTopRight",
     true,
     {}},
    {"ControllerShowLargeBanner", {}, "AdsController.ShowLargeBanner", true, {bottomLeft}},
    {"ControllerHideLargeBanner",
     {"AdsController.ShowLargeBanner"},
     "AdsController.HideLargeBanner",
     true,
     {}},
    {"ControllerInterstitial", {}, "AdsController.Interstitial", true, {}, AdFormat::Interstitial},
};

// GoogleTest finds this through the namespace of Button, so it must stay beside the type. Failures
// then name the row and do not dump the bytes of the struct.
void PrintTo(const Button& button, std::ostream* out) {
    *out << button.name;
}

// Holds no world of its own, since each row decides through `initialise` how its world is built.
class FacadeButton : public testing::TestWithParam<Button> {};

// Plays one row: starts a world, makes the preparing calls, presses the button, waits a second,
// then compares what is on the screen with the row.
TEST_P(FacadeButton, PutsUpWhatItsNameSays) {
    const Button& button = GetParam();
    FacadeWorld run(button.initialise);
    run.world().advance(2); // initialised, and the start-up loads answered
    const auto split = [](const std::string& call) {
        // Splits "AdCallBack.Load_SmallBanner" at the first dot. An entry without a dot would give
        // the whole text as both halves, and call() would then fail to find such a component.
        const std::size_t dot = call.find('.');
        return std::pair(call.substr(0, dot), call.substr(dot + 1));
    };
    for (const std::string& call : button.before) {
        const auto [type, operation] = split(call);
        run.call(type, operation);
        // The simulated network answers over time, so a banner loaded by one call may not be ready
        // for the next without this wait.
        run.world().advance(1);
    }
    const auto [type, operation] = split(button.press);
    run.call(type, operation);
    // A second is long enough for an interstitial behind the loading screen as well, which shows
    // after about 0.2 s.
    run.world().advance(1);

    EXPECT_EQ(run.visibleBanners(), button.visible);
    EXPECT_EQ(run.fullScreen(), button.fullScreen);
    // The count covers the whole run, including what the manager loads by itself at the start.
    // That is why ShowSmallBannerBottom expects 1 for "third-high": the press must not create a
    // second view.
    for (const auto& [unit, created] : button.bannersCreated)
        EXPECT_EQ(run.ads().callCount("createBannerView", unit), created) << unit;
    // A broken reference in the scene could leave the screen looking right, so faults in the scene
    // data fail the row as well.
    EXPECT_EQ(run.errorsContaining("scene data fault"), 0) << run.test.faults();
}

INSTANTIATE_TEST_SUITE_P(Facades, FacadeButton, testing::ValuesIn(buttons),
                         [](const testing::TestParamInfo<Button>& info) {
                             // GoogleTest builds the test's name from this, so row names must be
                             // unique and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(AdCallBack, ShowsAnInterstitialWhenItsSceneStartsAndBecomesTheCurrentFacade) {
    FacadeWorld run;
    run.world().advance(2);
    EXPECT_EQ(run.fullScreen(), std::nullopt); // the first start found nothing loaded yet

    // The second scene has no manager in it; the façade there has to work with the one from the
    // first scene, as the last expectation confirms.
    run.test.load(
        nlohmann::json::parse(R"({"objects": [{"name": "Menu", "components": [{"type": "AdCallBack"}]}]})"));
    // A single frame is enough, so this interstitial does not go through the loading screen and
    // its delay.
    run.world().step();

    EXPECT_EQ(run.fullScreen(), AdFormat::Interstitial);
    // The shared instance must have moved to the new scene's component, or later callers would
    // reach the old façade.
    EXPECT_EQ(AdCallBack::Instance.get(), run.test.object("Menu").getComponent<AdCallBack>());
    EXPECT_EQ(AdCallBack::Instance.get()->contract(), AdmobAdsManager::Instance.get());
}

TEST(AdCallBack, WithoutAnAdServiceEveryButtonDoesNothing) {
    TestWorld test;
    test.load(nlohmann::json::parse(
        R"({"objects": [{"name": "Facade", "components": [{"type": "AdCallBack"}]}]})"));
    test.world.step();
    AdCallBack& facade = *test.object("Facade").getComponent<AdCallBack>();
    // Makes sure the premise holds: a manager left over from elsewhere would make the rest of the
    // test meaningless.
    ASSERT_EQ(facade.contract(), nullptr);

    // Goes through the registered operations instead of a written list, so a button added later is
    // covered without a change here.
    for (const ComponentType::Operation& operation : AdCallBack::componentType().operations())
        operation.call(facade, 0);
    EXPECT_FALSE(facade.ShowAdmobRewardedVideo().has_value());
    // Gives delayed calls time to run, so that the checks below would also catch an effect that
    // comes late.
    test.world.advance(2);

    EXPECT_TRUE(test.headless.ads().events().empty());
    // A façade without a service stays silent, in contrast to a controller without a façade, which
    // reports its missing reference.
    EXPECT_EQ(test.errorLines(), 0) << test.faults();
}

// The same failure is seen from two sides: called directly, the methods hand the error back to the
// caller; called as button operations, they leave it in the log.
TEST(AdCallBack, RewardedButtonsEndInTheManagersNotImplementedError) {
    FacadeWorld run;
    run.world().advance(2);
    AdCallBack& facade = *run.test.object("Facade").getComponent<AdCallBack>();
    AdsController& controller = *run.test.object("Facade").getComponent<AdsController>();

    struct Case {
        const char* what;
        ShowOutcome outcome;
    };
    // The calls are made in this order while the array is being filled, all on the same run.
    const Case cases[] = {
        {"ShowAdmobRewardedVideo", facade.ShowAdmobRewardedVideo()},
        {"ShowRewardedVideo_InterstitialAd", facade.ShowRewardedVideo_InterstitialAd()},
        {"Show_Admob_InterstitialRewarded", facade.Show_Admob_InterstitialRewarded()},
        {"AdsController.Rewarded", controller.Rewarded()},
    };
    for (const Case& each : cases) {
        ASSERT_TRUE(each.outcome.has_value()) << each.what;
        // The error carries the name of the manager's operation whichever button led to it.
        EXPECT_EQ(each.outcome->operation, "ShowRewardedVideo") << each.what;
    }

    // From a button the error is logged and the game goes on.
    run.call("AdCallBack", "ShowAdmobRewardedVideo");
    run.call("AdsController", "Rewarded");
    // Exactly two, one for each press through call(). The four direct calls above returned their
    // errors without logging them, or the count would be higher.
    EXPECT_EQ(run.errorsContaining("NotImplementedException: ShowRewardedVideo"), 2);
    run.world().advance(1);
    // The failed requests must not have put up an ad by some other way.
    EXPECT_EQ(run.fullScreen(), std::nullopt);
}

TEST(AdCallBack, InterstitialBehindTheLoadingScreenFollowsItsTimetable) {
    FacadeWorld run;
    run.world().advance(2);
    SceneObject& screen = run.test.object("AdManager/Loading");
    // The manager has already asked for interstitials during the start, so the test counts from
    // here and not from zero.
    const int requests = run.ads().callCount("loadInterstitial");
    const double start = run.world().clock().now;
    run.call("AdCallBack", "Show_Admob_InterstitialMain");
    EXPECT_TRUE(screen.activeSelf());

    // Shown at 0.2 s: the opened ad already asks for the next one.
    std::optional<double> shownAt, screenGoneAt;
    // Steps frame by frame so that each event is timed to the frame. At 60 frames per second a
    // frame lasts about 0.017 s, just inside the 0.02 s allowed below.
    while (run.world().clock().now - start < 1) {
        run.world().step();
        if (!shownAt && run.ads().callCount("show", "interstitial") == 1)
            shownAt = run.world().clock().now - start;
        // Only the first frame with the screen gone is kept; without the first condition every
        // later frame would overwrite it.
        if (!screenGoneAt && !screen.activeSelf()) screenGoneAt = run.world().clock().now - start;
    }
    // Both values are dereferenced below, so an event that did not happen has to end the test
    // here.
    ASSERT_TRUE(shownAt && screenGoneAt);
    EXPECT_NEAR(*shownAt, 0.2, 0.02);
    EXPECT_NEAR(*screenGoneAt, 0.4, 0.02);
    EXPECT_EQ(run.fullScreen(), AdFormat::Interstitial);
    EXPECT_EQ(run.ads().callCount("loadInterstitial"), requests + 1);
}

// The scene leaves out the "adcall" reference. Each button must then do nothing to the ads, and
// the recorded faults must name the field.
TEST(AdsController, WithoutAFacadeReportsTheMissingReferenceAndDoesNothing) {
    TestWorld test;
    test.load(nlohmann::json::parse(
        R"({"objects": [{"name": "Buttons", "components": [{"type": "AdsController"}]}]})"));
    AdsController& controller = *test.object("Buttons").getComponent<AdsController>();

    for (const ComponentType::Operation& operation : AdsController::componentType().operations())
        operation.call(controller, 0);
    // An empty outcome shows that the request did not get as far as the manager, whose answer
    // would be an error.
    EXPECT_FALSE(controller.Rewarded().has_value());
    test.world.advance(1);

    EXPECT_TRUE(test.headless.ads().events().empty());
    EXPECT_NE(test.faults().find("adcall"), std::string::npos) << test.faults();
}

TEST(Adsinter, ShowsAnInterstitialAndHidesEveryBannerThenBringsBackTheTopOnes) {
    FacadeWorld run;
    run.world().advance(2);
    run.call("AdCallBack", "Load_SmallBanner");
    run.world().advance(1);
    run.call("AdCallBack", "Show_SmallBanner");
    run.call("AdCallBack", "Show_LargeBanner");
    run.call("AdCallBack", "showsmallbennerbottom");
    run.world().advance(1);
    // All four banners have to be up first, or the later checks could not tell a hidden banner
    // from one that was never shown.
    ASSERT_EQ(run.visibleBanners(), (Positions{topLeft, topRight, bottomLeft, bottomRight}));

    run.test.object("Inter").setActive(true);
    run.world().advance(1);
    EXPECT_EQ(run.fullScreen(), AdFormat::Interstitial);
    // The bottom-right banner is not among those it hides.
    EXPECT_EQ(run.visibleBanners(), Positions{bottomRight});

    // The world is set up so that ads stay until closed, so the test has to play the user here.
    ASSERT_TRUE(run.ads().closeFullScreen());
    run.world().advance(1);
    // Deactivating brings back the top two. The medium banner at the bottom left was hidden too,
    // but stays hidden.
    run.test.object("Inter").setActive(false);
    run.world().advance(1);
    EXPECT_EQ(run.visibleBanners(), (Positions{topLeft, topRight, bottomRight}));
}

// The top banners are loaded here but never shown by a button, so their appearance at the end
// comes from Adsinter alone.
TEST(Adsinter, LeavingItsSceneBringsBackTheTopBanners) {
    FacadeWorld run;
    run.world().advance(2);
    run.call("AdCallBack", "Load_SmallBanner");
    run.world().advance(1);
    run.test.object("Inter").setActive(true);
    run.world().advance(1);
    ASSERT_TRUE(run.ads().closeFullScreen());
    run.world().advance(1);
    ASSERT_EQ(run.visibleBanners(), Positions{});

    // Inter is still active at this point; replacing the scene takes it away without a
    // setActive(false), and that must have the same effect.
    run.test.load(nlohmann::json::parse(R"({"objects": [{"name": "Menu"}]})"));
    run.world().advance(1);
    EXPECT_EQ(run.visibleBanners(), (Positions{topLeft, topRight}));
}

// No load is requested: the manager has fetched the medium banner by itself during the two
// seconds.
TEST(bannerleft, ShowsTheMediumBannerWhileItsObjectIsShown) {
    FacadeWorld run;
    run.world().advance(2);

    run.test.object("Left").setActive(true);
    run.world().advance(1);
    EXPECT_EQ(run.visibleBanners(), Positions{bottomLeft});
    run.test.object("Left").setActive(false);
    run.world().advance(1);
    EXPECT_EQ(run.visibleBanners(), Positions{});
}

TEST(bannerleft, AfterTheMediumBannerFailedShowsNothingButStillHidesTheView) {
    FacadeWorld run(true, {"medium"});
    run.world().advance(2);
    // The flag is static and shared by the whole process. The test needs it false, since that is
    // the state in which showing is skipped.
    ASSERT_FALSE(AdmobAdsManager::MediumBanner_High_Ecpm);

    run.test.object("Left").setActive(true);
    run.world().advance(1);
    EXPECT_EQ(run.ads().callCount("banner.show", "medium"), 0);
    // Earlier steps may have hidden the view already, so the count is taken just before the
    // deactivation.
    const int hides = run.ads().callCount("banner.hide", "medium");
    run.test.object("Left").setActive(false);
    // No frame is stepped in between, so the hide request has to be made within setActive itself.
    EXPECT_EQ(run.ads().callCount("banner.hide", "medium"), hides + 1);
}

} // namespace
} // namespace patrol::test

#include "DesktopFixture.h"
#include "desktop/LiveCamera.h"
#include "desktop/Offscreen.h"
#include "editor/SceneEditor.h"
#include "editor/TransformHandle.h"
#include "engine/adsim/AdSimulation.h"
#include "gameplay/GamePlay.h"
#include "kits/firstperson/Health.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>

namespace patrol::test {
namespace {

constexpr glm::ivec2 screen{1280, 720};

Picture pictureOf(World& world, HeadlessHost& headless) {
    std::string error;
    const std::unique_ptr<Offscreen> offscreen = Offscreen::open(screen, shippedLooks(), error);
    EXPECT_NE(offscreen, nullptr) << error;
    return offscreen ? Picture{screen, offscreen->picture(world, headless)} : Picture{screen, {}};
}
Picture pictureOf(ShippedGame& game) {
    return pictureOf(game.world(), game.headless());
}

glm::vec4 colourOf(std::string_view name) {
    return shippedLooks().colour(name).rgba;
}

TEST(Shot, TheMainMenuShowsThePlayButtonInItsColourWhereItIsLaidOut) {
    ShippedGame game(bootAt("ManiMenu"), {{"privacy", 1}});
    game.world().stepFrames(2);
    const Picture picture = pictureOf(game);
    const ScreenRect play = game.rect("Canvas/Home/Play");
    // The button's fill, broken only by the letters of "Play".
    EXPECT_GT(picture.shareNear(play, colourOf("PlayButton")), 0.6f);
    EXPECT_GT(picture.shareNear(play, colourOf("Text"), 0.1f, 0), 0.02f) << "its label is written on it";
    // Beside it is the menu's backdrop, not the button.
    const ScreenRect left{{play.min.x - 120, play.min.y}, {play.min.x - 20, play.max.y}};
    EXPECT_LT(picture.shareNear(left, colourOf("PlayButton")), 0.01f);
    EXPECT_GT(picture.shareNear(left, colourOf("Backdrop")), 0.9f);
}

// `patrol run --shot-editor`: the editor's panels over the level, the picked car in its outline.
TEST(Shot, APictureWithTheEditorShowsItsPanelsAndThePickedObjectInOutline) {
    RunOptions options = bootAt("Gameplay", 0);
    options.editing = true;
    ShippedGame game(options);
    game.world().advance(3);
    SceneObject& car = game.object("Vehicle0");
    game.game->editor->select(&car);
    std::string error;
    const std::unique_ptr<Offscreen> offscreen = Offscreen::open(screen, shippedLooks(), error);
    ASSERT_NE(offscreen, nullptr) << error;
    const Picture plain{screen, offscreen->picture(game.world(), game.headless())};
    offscreen->showEditor({game.game->editor.get(), game.game->watch.get(), {}, true});
    const Picture edited{screen, offscreen->picture(game.world(), game.headless())};

    const View view = viewOf(game.world().liveCamera());
    const ScreenView seen{view.projection(float(screen.x) / float(screen.y)) * view.viewMatrix(), screen, view.eye};
    const std::optional<glm::vec2> at = seen.project(car.position());
    ASSERT_TRUE(at) << "the car is in the opening's view";
    const ScreenRect round{*at - glm::vec2(90), *at + glm::vec2(90)};
    const glm::vec4 outline(1.0f, 176 / 255.0f, 32 / 255.0f, 1.0f);
    EXPECT_LT(plain.shareNear(round, outline, 0.08f, 0), 0.001f);
    EXPECT_GT(edited.shareNear(round, outline, 0.08f, 0), 0.01f) << "the outline round the car";
    // The tree down the left side hides the view there: the pictures differ in nearly all of it.
    int differing = 0, all = 0;
    for (int y = 120; y < 600; y += 4)
        for (int x = 0; x < 250; x += 4, ++all)
            differing += glm::distance(plain.at(x, y), edited.at(x, y)) > 0.05f;
    EXPECT_GT(differing, all * 8 / 10);
}

TEST(Shot, LevelThreeAtTheWheelHasTheCarInTheLowerMiddle) {
    ShippedGame game(bootAt("Gameplay", 3));
    game.world().advance(51); // the opening cut-scene lasts 50 s; then the chase camera follows the car
    ASSERT_TRUE(game.object("DriveCamera").activeInHierarchy());
    const Picture picture = pictureOf(game);
    // The patrol car's white livery: its pixels gather in the lower middle of the frame, below the
    // interface's top rows (the white text of the objective, the speed and the map).
    const glm::vec4 livery = colourOf("PatrolLivery");
    glm::dvec2 sum{0.0};
    int count = 0;
    for (int y = 200; y < screen.y; ++y)
        for (int x = 0; x < screen.x; ++x) {
            const glm::vec4 c = picture.at(x, y);
            if (glm::all(glm::lessThan(glm::abs(glm::vec3(c) - glm::vec3(livery)), glm::vec3(0.12f)))) {
                sum += glm::dvec2(x, y);
                ++count;
            }
        }
    ASSERT_GT(count, screen.x * screen.y / 100) << "the car covers at least 1% of the frame";
    const glm::dvec2 centre = sum / double(count);
    EXPECT_THAT(centre.x, ::testing::AllOf(::testing::Gt(0.4 * screen.x), ::testing::Lt(0.6 * screen.x)));
    EXPECT_THAT(centre.y, ::testing::AllOf(::testing::Gt(0.5 * screen.y), ::testing::Lt(0.85 * screen.y)));
    // The sky is over the avenue ahead, between the buildings either side of it.
    EXPECT_GT(picture.shareNear({{500, 0}, {780, 60}}, glm::vec4(0.55f, 0.7f, 0.9f, 1), 0.2f, 0), 0.9f);
}

// The NPCs' debug shapes are outlines over the view, drawn only for the NPCs that draw them: on the
// range the partner stands beside the officer, its agent's width marked by two blue rings.
TEST(Shot, DebugShapesAreDrawnForTheNpcsThatDrawThem) {
    const ScreenRect whole{{0, 0}, glm::vec2(screen)};
    const glm::vec4 blue{0, 0, 1, 1};
    float shares[2] = {};
    for (const bool drawn : {false, true}) {
        RunOptions options = bootAt("Range");
        if (drawn) options.settings = {"AI.drawDebugGizmos=true"};
        ShippedGame game(options);
        game.world().advance(3);
        shares[drawn] = pictureOf(game).shareNear(whole, blue, 0.1f, 0);
    }
    EXPECT_LT(shares[0], 0.0001f) << "hardly anything on the range is that blue";
    EXPECT_GT(shares[1], shares[0] + 0.0005f) << "the rings: " << shares[1];
}

// The interface's shapes: a disc, an arrow turned to the right, and a crosshair's four strokes round
// an open centre, each in its widget's colour and rectangle.
TEST(Shot, GlyphsAreDrawnInTheirShapesAndTheArrowPointsItsWay) {
    TestWorld tw;
    auto glyph = [](const char* name, float x, nlohmann::json shape) {
        shape["type"] = "Glyph";
        return nlohmann::json{{"name", name},
                              {"components",
                               {{{"type", "Layout"},
                                 {"anchorMin", {0, 0}},
                                 {"anchorMax", {0, 0}},
                                 {"pivot", {0, 0}},
                                 {"offset", {x, 100}},
                                 {"size", {200, 200}},
                                 {"color", "PlayButton"}},
                                shape}}};
    };
    tw.load({{"objects",
              {{{"name", "Canvas"},
                {"components", {{{"type", "Canvas"}}}},
                {"children",
                 {glyph("Disc", 100, {{"shape", "disc"}}),
                  glyph("Arrow", 400, {{"shape", "arrow"}, {"angle", 90}}),
                  glyph("Cross", 700, {{"shape", "cross"}, {"thickness", 0.1}})}}}}}});
    tw.world.step();
    const Picture picture = pictureOf(tw.world, tw.headless);
    const glm::vec4 green = colourOf("PlayButton");
    auto filled = [&](int x, int y) {
        return glm::all(
            glm::lessThan(glm::abs(glm::vec3(picture.at(x, y)) - glm::vec3(green)), glm::vec3(0.06f)));
    };
    struct Point {
        const char* where;
        int x, y;
        bool filled;
    };
    for (const Point& p :
         {Point{"the disc's centre", 200, 200, true}, Point{"the disc's corner", 108, 108, false},
          Point{"near the arrow's tip, on the right", 580, 200, true},
          Point{"inside its head", 540, 180, true}, Point{"above its head", 500, 120, false},
          Point{"in its notch, on the left", 430, 200, false},
          Point{"the cross's open centre", 800, 200, false}, Point{"its upper stroke", 800, 120, true},
          Point{"its right stroke", 880, 200, true}, Point{"between its strokes", 870, 130, false}})
        EXPECT_EQ(filled(p.x, p.y), p.filled) << p.where;
}

// A hit on the officer tints the whole view red for a moment.
TEST(Shot, AHitOnTheOfficerFlashesTheScreenRed) {
    ShippedGame game(bootAt("Gameplay", 1));
    World& world = game.world();
    world.step();
    game.object("GameController").getComponent<GamePlay>()->Skip();
    world.advance(1);
    auto redness = [](const Picture& picture) {
        double sum = 0;
        for (int y = 0; y < screen.y; y += 8)
            for (int x = 0; x < screen.x; x += 8) {
                const glm::vec4 c = picture.at(x, y);
                sum += c.r - (c.g + c.b) * 0.5f;
            }
        return sum / ((screen.x / 8) * (screen.y / 8));
    };
    const double before = redness(pictureOf(game));
    game.object("Posman").getComponent<Health>()->takeHit(10, nullptr);
    world.step();
    const double hit = redness(pictureOf(game));
    world.advance(0.5);
    const double after = redness(pictureOf(game));
    EXPECT_GT(hit, before + 0.15) << "before " << before << ", hit " << hit;
    EXPECT_LT(after, before + 0.02) << "gone 0.3 s after the hit";
}

// The overlay the get-in and get-out sequences show is a short dip to black that clears while it
// stays shown, and the panels are drawn above it and take the presses: a player who pauses under it
// sees the pause panel and can resume. The pause panel covers the screen: the game's own buttons
// under it are neither drawn nor pressed.
TEST(Shot, TheOverlayClearsAtOnceAndThePausePanelIsAboveIt) {
    ShippedGame game(bootAt("Gameplay", 1));
    World& world = game.world();
    world.advance(1);
    game.object("Panels/Black").setActive(true);
    GamePlay& play = *game.object("GameController").getComponent<GamePlay>();
    play.pause();
    world.step();
    const glm::vec2 size = screen;
    const ScreenRect resumeButton = game.rect("Panels/Pause/Resume");
    const ScreenRect pauseButton = game.rect("Hud/Pause");
    Picture picture = pictureOf(game);
    EXPECT_GT(picture.shareNear(resumeButton, colourOf("Button"), 0.1f, 20), 0.5f) << "the pause panel above it";
    EXPECT_EQ(interfaceTargetAt(world, nullptr, nullptr, resumeButton.centre(), size).object,
              &game.object("Panels/Pause/Resume"));
    EXPECT_LT(picture.shareNear(pauseButton, colourOf("Button"), 0.1f), 0.05f) << "the Hud's Pause not drawn";
    EXPECT_EQ(interfaceTargetAt(world, nullptr, nullptr, pauseButton.centre(), size).object, nullptr);

    play.resume();
    world.step();
    const ScreenRect left{{0, 0}, {resumeButton.min.x - 20, float(screen.y)}};
    const glm::vec4 black = colourOf("Black");
    EXPECT_GT(pictureOf(game).shareNear(left, black), 0.95f) << "dark the moment it is shown";
    world.advance(1);
    ASSERT_TRUE(game.object("Panels/Black").activeInHierarchy());
    picture = pictureOf(game);
    EXPECT_LT(picture.shareNear(left, black), 0.05f) << "the cut-scene shows through a second later";
    // Clear, it no longer takes the presses of the buttons under it.
    EXPECT_EQ(interfaceTargetAt(world, nullptr, nullptr, pauseButton.centre(), size).object,
              &game.object("Hud/Pause"));
    EXPECT_GT(picture.shareNear(pauseButton, colourOf("Button"), 0.1f), 0.5f);
}

TEST(Shot, BannersAreDrawnWhereTheirPositionsSay) {
    // The whole game from its first scene: the splash, then the menu, which puts up a banner in
    // each top corner.
    ShippedGame game(bootAt(""), {{"privacy", 1}});
    World& world = game.world();
    for (int i = 0;
         i < 60 * 20 && (world.activeScene().name != "MainMenu" || game.headless().ads().fullScreen()); ++i)
        world.step();
    world.advance(0.5);
    ASSERT_EQ(world.activeScene().name, "MainMenu");
    ASSERT_FALSE(game.headless().ads().fullScreen()) << "the splash's interstitial is closed";
    std::vector<AdPosition> shown;
    for (const BannerState& banner : game.headless().ads().banners())
        if (banner.visible()) shown.push_back(banner.position);
    ASSERT_THAT(shown, ::testing::IsSupersetOf({AdPosition::TopLeft, AdPosition::TopRight}));

    const Picture picture = pictureOf(game);
    const glm::vec2 size = screen;
    for (AdPosition position : {AdPosition::TopLeft, AdPosition::TopRight}) {
        const ScreenRect rect = bannerRect(AdSize::banner(), position, size);
        EXPECT_GT(picture.shareNear(rect, colourOf("AdBanner")), 0.7f) << int(position);
    }
    const ScreenRect topLeft = bannerRect(AdSize::banner(), AdPosition::TopLeft, size);
    EXPECT_EQ(topLeft.min, glm::vec2(0, 0));
    EXPECT_EQ(topLeft.max, glm::vec2(640, 100)) << "320 x 50 on a screen 360 units tall";
    // No banner at the bottom-left: the menu's backdrop shows there.
    const ScreenRect bottomLeft = bannerRect(AdSize::banner(), AdPosition::BottomLeft, size);
    EXPECT_LT(picture.shareNear(bottomLeft, colourOf("AdBanner")), 0.05f);
}

} // namespace
} // namespace patrol::test

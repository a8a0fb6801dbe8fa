/*
 * Checks the screen rectangles that Layout components give widgets, and the content check that
 * reports widgets without a usable place. The first test builds one canvas as JSON, loads it and
 * asks screenRect for the same objects at several screen sizes. The second writes a small content
 * folder to disk, runs checkContent on it and looks for its complaints in the printed text.
 * Coordinates are in pixels from the top left, with y growing downwards.
 */
#include "platform/components/Layout.h"

#include "app/CheckCommand.h"
#include "support/TestWorld.h"

#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

namespace patrol::test {
namespace {

nlohmann::json layout(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 offset,
                      glm::vec2 size) {
    return {{"type", "Layout"},
            {"anchorMin", {anchorMin.x, anchorMin.y}},
            {"anchorMax", {anchorMax.x, anchorMax.y}},
            {"pivot", {pivot.x, pivot.y}},
            {"offset", {offset.x, offset.y}},
            {"size", {size.x, size.y}}};
}

// The ASSERT leaves this helper but not the calling test: a missing rectangle is reported without
// being read, and the caller goes on to its next widget.
void expectRect(const std::optional<ScreenRect>& rect, ScreenRect expected, const std::string& what) {
    ASSERT_TRUE(rect) << what;
    EXPECT_FLOAT_EQ(rect->min.x, expected.min.x) << what;
    EXPECT_FLOAT_EQ(rect->min.y, expected.min.y) << what;
    EXPECT_FLOAT_EQ(rect->max.x, expected.max.x) << what;
    EXPECT_FLOAT_EQ(rect->max.y, expected.max.y) << what;
}

TEST(Layout, PlacesWidgetsByAnchorPivotOffsetAndSizeInTheirPanelOrCanvas) {
    struct Case {
        std::string name;
        nlohmann::json layout;
        ScreenRect atReference;  // on a 1280 x 720 screen
        ScreenRect onWideScreen; // on a 1920 x 720 screen: the canvas grows sideways
    };
    // The anchors pick a span of the parent by fractions, size is added to that span, and the
    // pivot is the point of the widget that offset moves away from the anchor. TopRight: the
    // anchor is at x = 1280, the offset puts the right edge at 1260, and a width of 200 puts the
    // left edge at 1060. BottomBar spans the full 1280, so a size of -40 makes it 1240 wide, from
    // 20 to 1260; its bottom edge is at 720 - 10 = 710.
    const std::vector<Case> cases = {
        {"TopRight",
         layout({1, 0}, {1, 0}, {1, 0}, {-20, 100}, {200, 50}),
         {{1060, 100}, {1260, 150}},
         {{1700, 100}, {1900, 150}}},
        {"Centre",
         layout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {300, 100}),
         {{490, 330}, {790, 430}},
         {{810, 330}, {1110, 430}}},
        {"BottomBar",
         layout({0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-40, 80}),
         {{20, 630}, {1260, 710}},
         {{20, 630}, {1900, 710}}},
    };
    nlohmann::json children = nlohmann::json::array();
    for (const Case& c : cases)
        children.push_back({{"name", c.name}, {"components", {{{"type", "Label"}}, c.layout}}});
    // A panel's widgets hang on the panel: its top-left quarter, inset by 10 on each side.
    children.push_back(
        {{"name", "Panel"},
         {"components", {layout({0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-20, -20})}},
         {"children",
          {{{"name", "Ok"},
            {"components", {{{"type", "Button"}}, layout({1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 40})}}},
           {{"name", "Group"},
            {"children",
             {{{"name", "Deep"},
               {"components",
                {{{"type", "Label"}}, layout({0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10})}}}}}}}}});
    TestWorld tw;
    tw.load({{"objects",
              {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", children}}}}});

    // The screen size is an argument of screenRect, so one loaded scene serves both widths.
    for (const Case& c : cases) {
        expectRect(screenRect(tw.object("Canvas/" + c.name), {1280, 720}), c.atReference, c.name);
        expectRect(screenRect(tw.object("Canvas/" + c.name), {1920, 720}), c.onWideScreen, c.name + " wide");
    }
    // The panel's anchors span 640 x 360; a size of -20 each way, centred, leaves (10, 10)-(630,
    // 350). Ok hangs by its lower right corner on the panel's, so it reaches 100 to the left and
    // 40 up from (630, 350).
    expectRect(screenRect(tw.object("Canvas/Panel/Ok"), {1280, 720}), {{530, 310}, {630, 350}}, "Ok");
    // An object between the panel and the widget that has no Layout of its own passes the panel on.
    expectRect(screenRect(tw.object("Canvas/Panel/Group/Deep"), {1280, 720}), {{15, 15}, {25, 25}}, "Deep");
    // A screen twice the reference height draws everything twice as big.
    expectRect(screenRect(tw.object("Canvas/Centre"), {2560, 1440}), {{980, 660}, {1580, 860}}, "Centre x2");
    EXPECT_FALSE(screenRect(tw.object("Canvas/Panel/Group"), {1280, 720})) << "no Layout, no rectangle";
}

TEST(Layout, CheckNamesEveryWidgetWithoutAPlaceOnItsCanvas) {
    TempDir dir;
    const std::filesystem::path root = dir.path();
    auto write = [&](const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
    write("scenes.json", R"({"scenes": [{"name": "Menu", "file": "scenes/Menu.json"}]})");
    write("scenes/Menu.json", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Good", "components": [{"type": "Button"}, {"type": "Layout", "size": [100, 40]}]},
        {"name": "Bare", "components": [{"type": "Button"}]},
        {"name": "Panel", "components": [{"type": "Layout", "anchorMin": [1, 1], "anchorMax": [1, 1],
                                          "pivot": [1, 1], "size": [300, 200]}], "children": [
          {"name": "Overhang", "components": [{"type": "Slider"},
            {"type": "Layout", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [0, 0.5]}]}]}]},
      {"name": "Floating", "components": [{"type": "Label"}, {"type": "Layout"}]},
      {"name": "Backdrop", "components": [{"type": "Layout"}]}]})");
    // No scene uses this prefab, so its fault can come only from checking the prefab by itself.
    write("prefabs/Tag.json", R"({"name": "Tag", "components": [{"type": "Label", "text": "x"}]})");

    std::ostringstream out;
    // One fault each for Bare, Overhang, Floating and Tag. Tag has no Canvas above it either, but
    // the total leaves no room for a second line about that.
    EXPECT_EQ(checkContent(root, out), 4) << out.str();
    const std::string scene = (root / "scenes/Menu.json").string(),
                      prefab = (root / "prefabs/Tag.json").string();
    EXPECT_THAT(out.str(), ::testing::HasSubstr(
                               scene + ": object \"Canvas/Bare\": Button: a widget needs a Layout to have "
                                       "a place on the screen\n"));
    // The panel covers (980, 520)-(1280, 720). Overhang hangs its left edge on the middle of the
    // panel's right edge, at (1280, 620), and without a size of its own it gets 200 x 60, so it
    // lies wholly past the screen's edge.
    EXPECT_THAT(out.str(), ::testing::HasSubstr(scene + ": object \"Canvas/Panel/Overhang\": Layout: the "
                                                        "rectangle (1280, 590)-(1480, 650) is not inside its "
                                                        "canvas \"Canvas\" (0, 0)-(1280, 720)\n"));
    EXPECT_THAT(out.str(),
                ::testing::HasSubstr(scene + ": object \"Floating\": Label: a widget is drawn only "
                                             "under a Canvas, and none is above it\n"));
    EXPECT_THAT(out.str(), ::testing::HasSubstr(prefab + ": object \"Tag\": Label: a widget needs a Layout"));
    EXPECT_THAT(out.str(), ::testing::Not(::testing::HasSubstr("\"Canvas/Good\"")));
    EXPECT_THAT(out.str(), ::testing::Not(::testing::HasSubstr("\"Backdrop\""))) << "not a widget";
}

} // namespace
} // namespace patrol::test

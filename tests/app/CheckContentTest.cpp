// `patrol check` over a copy of the shipped content with one mistake made at a time: each is
// caught by a line naming the file, the line and column of the value, the object and the field.
#include "app/CheckCommand.h"
#include "engine/ScratchFolder.h"
#include "game/GameComponents.h"
#include "platform/components/BuiltinComponents.h"
#include "platform/object/ComponentType.h"

#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

namespace patrol::test {
namespace {

using ::testing::HasSubstr;

// Read in place by TheShippedContentHasNoFault and copied before any edit by the parameterised
// test, so the tests here never write under the source tree.
const std::filesystem::path shipped = std::filesystem::path(PATROL_SOURCE_DIR) / "content";

// A file that cannot be opened gives an empty string, not an error. Callers notice because the
// text they then search for is not found. Binary mode keeps the bytes as they are, so the copy
// written back differs from the original by the edit alone.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line (from 1) of the first `anchor` in `text`, or 0.
std::size_t lineOf(const std::string& text, const std::string& anchor) {
    // The first occurrence decides, so an anchor that appears more than once must have its first
    // appearance on the wanted line.
    const std::size_t at = text.find(anchor);
    // Lines count from 1, which leaves 0 free to mean that the anchor is absent.
    if (at == std::string::npos) return 0;
    // Counts the newlines ahead of the match and adds one: an anchor on the third line has two
    // newlines before it and gives 3.
    return static_cast<std::size_t>(
               std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
           1;
}

// One edit to a copy of the content together with the fault lines it must cause. The pointers own
// nothing, and the string literals they are given last for the whole run.
struct Mistake {
    // Also becomes the last part of the GoogleTest test name, so it must be unique in the list and
    // hold only letters, digits and underscores.
    const char* name;
    const char* file; // in the content folder
    const char* from; // replaced, first occurrence
    // Goes in before the check runs, so an anchor in the same file may quote this new text, as
    // "CoarseMode" does.
    const char* to;
    // Each fault line that must appear: it starts with "<file>:<line>:" where <line> holds `anchor`
    // in `anchorFile`, and holds `message`.
    struct Line {
        // Need not be the edited file: taking "ManiMenu" out of scenes.json is reported at the
        // Splash component in scenes/Splash.json.
        const char* anchorFile;
        const char* anchor;
        // Matched as a substring, so it may start or stop partway through the printed line.
        const char* message;
    };
    // Its size is also the least number of faults that checkContent must return.
    std::vector<Line> lines;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Mistake. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const Mistake& c, std::ostream* out) {
    *out << c.name;
}

// A declaration naming a field the type does not have would check nothing, silently.
TEST(ContentCheck, EveryFieldARegistryEntryNamesExists) {
    // A registry of its own, filled by the two calls below, so the test looks at declarations only
    // and needs no content folder.
    ComponentRegistry registry;
    registerBuiltinComponents(registry);
    registerGameComponents(registry);
    for (const auto& [name, type] : registry.types()) {
        for (const ComponentType::Field& field : type->fields()) {
            // An empty name means that no length is tied to this field. Otherwise the named
            // partner must be a field of the same type.
            if (!field.sameLengthAs.empty()) {
                EXPECT_NE(type->field(field.sameLengthAs), nullptr) << name << "." << field.name;
            }
        }
        for (const ComponentType::TagUse& use : type->tagUses()) {
            // A tag use may name no field, and then there is nothing to look up.
            if (!use.field.empty()) {
                EXPECT_NE(type->field(use.field), nullptr) << name << " " << use.field;
            }
        }
    }
}

// Holds no state: the test body makes its own scratch copy, so one mistake cannot leak into the
// next.
class ContentMistakes : public ::testing::TestWithParam<Mistake> {};

// The baseline for the mistakes below: with no fault in the shipped content, what a mistaken copy
// reports comes from its edit.
TEST(ContentCheck, TheShippedContentHasNoFault) {
    std::ostringstream out;
    EXPECT_EQ(checkContent(shipped, out), 0) << out.str();
}

TEST_P(ContentMistakes, AreNamedWithTheirFileLineObjectAndField) {
    const Mistake& mistake = GetParam();
    const ScratchFolder folder("patrol-check");
    const std::filesystem::path content = folder.path() / "content";
    // Without the recursive option only the files directly in the folder would be copied, leaving
    // out scenes/ and prefabs/.
    std::filesystem::copy(shipped, content, std::filesystem::copy_options::recursive);
    const std::filesystem::path edited = content / mistake.file;
    std::string text = readText(edited);
    const std::size_t at = text.find(mistake.from);
    // Stops here when the shipped content no longer holds the text to replace; going on would make
    // replace throw on a position of npos.
    ASSERT_NE(at, std::string::npos) << mistake.from << " is not in " << mistake.file;
    text.replace(at, std::string(mistake.from).size(), mistake.to);
    // The stream is a temporary, closed and flushed at the end of this statement, so checkContent
    // reads the finished file.
    std::ofstream(edited, std::ios::binary | std::ios::trunc) << text;

    std::ostringstream out;
    // At least, not exactly: one edit may bring up more faults than the entry lists. The cast
    // keeps the comparison between signed numbers.
    EXPECT_GE(checkContent(content, out), static_cast<int>(mistake.lines.size()));
    for (const Mistake::Line& expected : mistake.lines) {
        const std::filesystem::path anchorFile = content / expected.anchorFile;
        // Looked up in the edited copy, so entries carry no line numbers and survive lines being
        // added to the content.
        const std::size_t line = lineOf(readText(anchorFile), expected.anchor);
        ASSERT_NE(line, 0u) << expected.anchor;
        const std::string start = anchorFile.string() + ":" + std::to_string(line) + ":";
        bool found = false;
        // A new stream for each expected line, so the search starts again from the top and the
        // order of the printed faults does not matter.
        std::istringstream lines(out.str());
        for (std::string printed; std::getline(lines, printed);)
            found =
                found || (printed.starts_with(start) && printed.find(expected.message) != std::string::npos);
        // Does not end the test, so the remaining expected lines are still looked for.
        EXPECT_TRUE(found) << "no line starting " << start << " and holding\n  " << expected.message
                           << "\nin:\n"
                           << out.str();
    }
}

// The lambda at the end names each test after its mistake instead of a running number. An entry
// lists two lines where one edit is reported in two places: renaming tag "cps4" to "cps5" leaves a
// volume nobody answers to and a Player waiting for a tag nobody carries.
INSTANTIATE_TEST_SUITE_P(
    OneAtATime, ContentMistakes,
    ::testing::Values(
        Mistake{
            "ButtonLoadsASceneNotInTheList",
            "scenes/MainMenu.json",
            R"("loadScene": "CourseMode")",
            R"("loadScene": "CoarseMode")",
            {{"scenes/MainMenu.json", "CoarseMode",
              R"(object "Canvas/Vehicles/Owned/CourseMode": Button.onClick: loads the scene "CoarseMode", )"
              R"(which is not in the scene list (did you mean "CourseMode"?))"}}},
        Mistake{
            "CodeLoadsASceneNotInTheList",
            "scenes.json",
            R"(["ManiMenu", "MainManu"])",
            R"(["MainManu"])",
            {{"scenes/Splash.json", R"("type": "Splash")",
              R"(Splash loads the scene "ManiMenu" by name, but the scene list has no scene of that name)"}}},
        Mistake{"PricesAndVehiclesOfDifferentLengths",
                "scenes/MainMenu.json",
                "[0, 500, 1000, 1500]",
                "[0, 500, 1000]",
                {{"scenes/MainMenu.json", "[0, 500, 1000]",
                  R"(object "Canvas/Vehicles": VehicleSelectionN.VehiclePrice: has 3 elements, but )"
                  "VehicleSelectionN.Vehicle has 4"}}},
        Mistake{
            "ATriggerTagNobodyAnswersTo",
            "scenes/Gameplay.json",
            R"("tag": "cps4")",
            R"("tag": "cps5")",
            {{"scenes/Gameplay.json", R"("tag": "cps5")",
              R"(: tag "cps5": no component in the scene answers to a trigger volume with this tag)"},
             {"prefabs/PatrolCar.json", R"("type": "Player")",
              R"(Player waits for trigger volumes tagged "cps4", but no object in the scene carries that tag)"}}},
        Mistake{
            "AGetInSwitchedOnWhereThereIsNoCar",
            "scenes/Range.json",
            R"("Policemen": {"enabled": false})",
            R"("Policemen": {"enabled": true})",
            {{"prefabs/Officer.json", R"("type": "Policemen")",
              R"(Policemen waits for trigger volumes tagged "playeroff", but no object in the scene carries )"
              R"(that tag)"}}},
        Mistake{"ACollisionTagNobodyAnswersTo",
                "scenes/Gameplay.json",
                R"("tag": "Chase2")",
                R"("tag": "Chaser")",
                {{"scenes/Gameplay.json", R"("tag": "Chaser")",
                  R"(: tag "Chaser": no component in the scene answers to a collider with this tag)"}}},
        // The camera's obstacle cast passes over props tagged "NoHitMark"; one letter off, nothing does.
        Mistake{
            "APropTagNoCastAnswersTo",
            "prefabs/Station.json",
            R"("tag": "NoHitMark")",
            R"("tag": "NoHitMarks")",
            {{"prefabs/Station.json", R"("tag": "NoHitMarks")",
              R"(tag "NoHitMarks": no component in the scene answers to a collider with this tag (did you )"
              R"(mean "NoHitMark"?))"}}},
        Mistake{
            "TwoSiblingsOfOneNameUnderAPath",
            "scenes/MainMenu.json",
            R"({ "name": "Price", "components")",
            R"({ "name": "Coins", "components")",
            {{"scenes/MainMenu.json", R"("totalCoins": "Canvas/Vehicles/Coins")",
              R"(VehicleSelectionN.totalCoins: "Canvas/Vehicles/Coins" could mean any of 2 objects named )"
              R"("Coins" under "Canvas/Vehicles")"}}},
        Mistake{"CourseVehiclesInAnotherOrder",
                "scenes/CourseMode.json",
                R"("Player": ["Vehicles/Vehicle0", "Vehicles/Vehicle1", "Vehicles/Vehicle2")",
                R"("Player": ["Vehicles/Vehicle0", "Vehicles/Vehicle2", "Vehicles/Vehicle1")",
                {{"scenes/CourseMode.json", R"("Player": [)",
                  R"(Gamemanager.Player[1]: "Vehicles/Vehicle2" shows "HighwaySuvLivery", but )"
                  R"(VehicleSelectionN.Vehicle in )"}}},
        Mistake{"AnUnknownType",
                "scenes/MainMenu.json",
                R"("type": "Maimenu")",
                R"("type": "MainMenu")",
                {{"scenes/MainMenu.json", R"("type": "MainMenu")",
                  R"(unknown component type "MainMenu" (did you mean "Maimenu"?))"}}},
        Mistake{"AnUnknownField",
                "scenes/MainMenu.json",
                R"("soundSlider":)",
                R"("soundSlidr":)",
                {{"scenes/MainMenu.json", R"("soundSlidr":)",
                  R"(object "Menu": Maimenu.soundSlidr: unknown field (did you mean "soundSlider"?))"}}},
        Mistake{"AnUnknownOperation",
                "scenes/MainMenu.json",
                R"("call": "Maimenu.Play")",
                R"("call": "Maimenu.Ply")",
                {{"scenes/MainMenu.json", R"("call": "Maimenu.Ply")",
                  R"(Maimenu has no operation "Ply" that controls may call (did you mean "Play"?))"}}},
        Mistake{"ASpawnerOfAPrefabThatIsNotThere",
                "scenes/Range.json",
                R"("npcPrefab": "Npc")",
                R"("npcPrefab": "NoSuchPrefab")",
                {{"scenes/Range.json", "NoSuchPrefab",
                  R"(object "HunterGate": NpcSpawner.npcPrefab: "NoSuchPrefab" names no prefab of the )"
                  R"(content's prefabs/ folder)"}}},
        Mistake{"AnNpcThatSpawnsItself",
                "prefabs/Npc.json",
                R"({"type": "Health", "hitPoints": 100},)",
                R"({"type": "Health", "hitPoints": 100}, {"type": "NpcSpawner", "npcPrefab": "Npc", )"
                R"("spawnPoints": ["Model"]},)",
                {{"prefabs/Npc.json", "{",
                  R"(prefab "Npc" brings copies of itself into play without end (Npc spawns Npc by )"
                  R"(NpcSpawner.npcPrefab))"},
                 {"scenes/Range.json", R"("prefab": "Npc")",
                  R"(prefab "Npc" brings copies of itself into play without end)"}}},
        Mistake{"AMaterialWithoutAColour",
                "scenes/Range.json",
                R"("materials": ["Gravel"])",
                R"("materials": ["Gravle"])",
                {{"scenes/Range.json", "Gravle",
                  R"(object "Ground": Renderer.materials: the material "Gravle" has no colour in looks.json)"}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace patrol::test

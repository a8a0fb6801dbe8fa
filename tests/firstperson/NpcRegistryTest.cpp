/*
 * Checks which target NpcRegistry::findClosestTarget gives an NPC. A table of cases places other
 * NPCs to the east of a seeker and the officer to the west, registers the NPCs, sets the officer's
 * stance and the seeker's knowledge, and searches once. The seeker holds a neutral target called
 * Post beforehand, so a search that finds nobody can be told from one that clears the target. A
 * last test covers an entry whose object was destroyed.
 */
#include "kits/firstperson/NpcRegistry.h"

#include "NpcScene.h"

#include <optional>

namespace patrol::test {
namespace {

struct Other {
    const char* name;
    float x; // metres east of the seeker
    int faction;
    bool down = false;
};

struct SearchCase {
    const char* name;
    int faction;
    std::vector<Other> others;
    // Left empty, the officer still exists but stands 500 m away, because the test always needs
    // him for meetOfficer and his walker.
    std::optional<float> officerAt; // metres west of the seeker
    const char* stance = "";        // "crouched", "prone" or upright
    bool heardPlayer = false;
    bool huntPlayer = false;
    // The target afterwards: an NPC's name, "Officer", or "" when it keeps the one it had.
    const char* expected = "";
};
void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

class ClosestTarget : public NpcScene, public ::testing::WithParamInterface<SearchCase> {};

// The seeker searches 30 m with the default sneak factor 0.4: a crouching officer is noticed within
// 12 m, a prone one within 9 m.
TEST_P(ClosestTarget, FollowsTheFactionsTheRangesAndTheOfficersStance) {
    const SearchCase& c = GetParam();
    nlohmann::json objects = {thing("NPC Manager", {0, 0, 0}, {{{"type", "NpcRegistry"}}}),
                              npc("Seeker", {0, 0, 0}, c.faction),
                              thing("Post", {0, 0, 50}, nlohmann::json::array())};
    for (const Other& other : c.others)
        objects.push_back(npc(other.name, {other.x, 0, 0}, other.faction));
    // The sign is turned because the case gives metres west while x grows to the east; the NPCs
    // and the officer thus never stand on the same side.
    objects.push_back(officer({c.officerAt ? -*c.officerAt : -500.0f, 0, 0}));
    load(objects);

    NpcRegistry& registry = component<NpcRegistry>("NPC Manager");
    OrderedNpc& seeker = npcAt("Seeker");
    // The seeker is in the list it searches, at distance zero, and must not be taken as its own
    // nearest target.
    registry.add(seeker);
    for (const Other& other : c.others) {
        registry.add(npcAt(other.name));
        // An NPC counts as down when its component is disabled. It is registered first, so the
        // search meets the entry and has to pass over it.
        if (other.down) npcAt(other.name).setEnabled(false);
    }
    meetOfficer(seeker);
    Walker& walker = component<Walker>("Officer");
    // Both flags are written in every case, and any other stance text, such as the empty one,
    // leaves him upright.
    walker.crouched = std::string(c.stance) == "crouched";
    walker.prone = std::string(c.stance) == "prone";
    seeker.heardPlayer = c.heardPlayer;
    seeker.huntPlayer = c.huntPlayer;
    seeker.target = &object("Post"); // what it had before

    registry.findClosestTarget(seeker, seeker.object().position(), 30, c.faction);

    const std::string expected = *c.expected ? c.expected : "Post";
    ASSERT_NE(seeker.target.get(), nullptr);
    EXPECT_EQ(seeker.target.get()->name(), expected);
    if (expected == "Officer") {
        // An officer as target has no NPC behind him, so this reference must be empty; for an NPC
        // target it points to that NPC.
        EXPECT_FALSE(seeker.TargetAIComponent);
        EXPECT_FLOAT_EQ(seeker.targetEyeHeight, 0.5f) << "a quarter of the officer's 2 m";
    } else if (expected != "Post") {
        EXPECT_EQ(seeker.TargetAIComponent.get(), &npcAt(expected));
        EXPECT_FLOAT_EQ(seeker.targetEyeHeight, 0.4f);
        // Taking an NPC also records where its eyes are at that moment as the last place it was
        // seen.
        EXPECT_EQ(seeker.lastVisibleTargetPosition, npcAt(expected).eyePoint());
    }
}

// The stance rows put the officer 1 m to either side of his limits: 11 and 13 m around 12 when
// crouching, 8 and 10 m around 9 when prone. Having heard him restores the full 30 m, so a prone
// officer at 20 m is taken. The range itself is outside: at exactly 30 m he is not noticed. A hunt
// goes past both range and distance, taking him at 40 m over an enemy at 5 m.
INSTANTIATE_TEST_SUITE_P(
    Searches, ClosestTarget,
    ::testing::Values(
        SearchCase{"Faction1TakesTheNearestOf2And3AndNeverTheOfficer",
                   1,
                   {{"Two", 10, 2}, {"Three", 5, 3}, {"Friend", 2, 1}},
                   2.0f,
                   "",
                   false,
                   false,
                   "Three"},
        SearchCase{
            "Faction2TakesTheOfficerWhenHeIsNearer", 2, {{"One", 10, 1}}, 8.0f, "", false, false, "Officer"},
        SearchCase{"Faction2TakesTheNpcWhenItIsNearer",
                   2,
                   {{"One", 5, 1}, {"Mate", 1, 2}},
                   8.0f,
                   "",
                   false,
                   false,
                   "One"},
        SearchCase{"Faction3TakesAllButItsOwn",
                   3,
                   {{"Own", 3, 3}, {"Two", 6, 2}},
                   std::nullopt,
                   "",
                   false,
                   false,
                   "Two"},
        SearchCase{"AnotherFactionTakesOnlyTheOfficer",
                   4,
                   {{"One", 2, 1}, {"Three", 2, 3}},
                   5.0f,
                   "",
                   false,
                   false,
                   "Officer"},
        SearchCase{"ACrouchingOfficerWithinTheCutRange", 2, {}, 11.0f, "crouched", false, false, "Officer"},
        SearchCase{"ACrouchingOfficerPastTheCutRange", 2, {}, 13.0f, "crouched", false, false, ""},
        SearchCase{"AProneOfficerWithinTheCutRange", 2, {}, 8.0f, "prone", false, false, "Officer"},
        SearchCase{"AProneOfficerPastTheCutRange", 2, {}, 10.0f, "prone", false, false, ""},
        SearchCase{"AHeardOfficerIsNoticedAtTheWholeRange", 2, {}, 20.0f, "prone", true, false, "Officer"},
        SearchCase{"NothingInRangeKeepsTheTarget", 2, {{"One", 31, 1}}, 30.0f, "", false, false, ""},
        SearchCase{
            "AHunterTakesTheOfficerOverANearerNpc", 2, {{"One", 5, 1}}, 40.0f, "", false, true, "Officer"},
        SearchCase{"ADownedNpcIsNoEnemy",
                   2,
                   {{"Down", 3, 1, true}, {"Up", 6, 1}},
                   std::nullopt,
                   "",
                   false,
                   false,
                   "Up"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NpcScene, AnEntryWhoseObjectIsGoneIsDroppedAndNeverTaken) {
    // Gone stands at 3 m and Far at 9 m, so the search would choose Gone if its entry still
    // counted. No officer is in this scene, so the search also has to manage without one.
    load({thing("NPC Manager", {0, 0, 0}, {{{"type", "NpcRegistry"}}}), npc("Seeker", {0, 0, 0}, 2),
          npc("Gone", {3, 0, 0}, 1), npc("Far", {9, 0, 0}, 1)});
    NpcRegistry& registry = component<NpcRegistry>("NPC Manager");
    for (const char* name : {"Seeker", "Gone", "Far"})
        registry.add(npcAt(name));
    tw.world.destroy(object("Gone"));
    // The step lets the destruction take effect before the search.
    tw.world.step();
    OrderedNpc& seeker = npcAt("Seeker");
    registry.findClosestTarget(seeker, {0, 0, 0}, 30, 2);
    // Of the three entries added, the seeker and Far remain; the size is read after the search.
    EXPECT_EQ(registry.size(), 2u);
    ASSERT_NE(seeker.target.get(), nullptr);
    EXPECT_EQ(seeker.target.get()->name(), "Far");
}

} // namespace
} // namespace patrol::test

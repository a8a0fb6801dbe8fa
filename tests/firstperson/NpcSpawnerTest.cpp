/*
 * Runs a spawner in a small scene and checks when, where and how often it brings NPCs into play.
 * The fixture writes prefabs to a temporary content folder, builds a world on it and registers the
 * test NPC. A test then loads the scene with its own spawner settings and steps the world. Results
 * are read from the NPCs found in the scene, from their journal and orders, from the spawner's
 * counts and from the log. The prefabs must be on disk and the NPC type registered before a scene
 * that spawns them is stepped.
 */
#include "kits/firstperson/NpcSpawner.h"

#include "NpcScene.h"

#include <fstream>
#include <gmock/gmock.h>
#include <memory>

namespace patrol::test {
namespace {

using ::testing::ElementsAre;

// A test NPC that, as the game's NPC does at enable, knows the officer.
class SpawnedNpc : public OrderedNpc {
public:
    // The type is built once, at the first call, and shared afterwards. Its name must match the
    // "type" string that the prefabs write for this component.
    static const ComponentType& componentType() {
        static const ComponentType type = [] {
            TypeBuilder<SpawnedNpc> builder("SpawnedNpc");
            sharedFields(builder);
            return builder.build();
        }();
        return type;
    }

protected:
    // The officer is looked up before the base class runs, so that whatever the base does at
    // enable already has playerTransform. In a scene without an "Officer" the field keeps its
    // value.
    void onEnabled() override {
        if (SceneObject* officer = runtime().findObject("Officer")) playerTransform = officer;
        OrderedNpc::onEnabled();
    }
};

// A scene with two spawn points, two patrols and the officer; the prefab "Thief" is a test NPC.
class Spawner : public ::testing::Test {
protected:
    // The order counts: the world is built on the folder the prefabs were written to, and
    // SpawnedNpc is added before load() brings in anything that names it.
    Spawner() {
        write(
            "prefabs/Thief.json",
            {{"name", "Thief"},
             {"components", {{{"type", "SpawnedNpc"}, {"factionNum", 3}}, capsuleCollider(0.4f, 1.8f, 1)}}});
        // A prefab with a collider and no NPC component, for the case where the spawner finds
        // nobody to take over.
        write("prefabs/Crate.json", {{"name", "Crate"}, {"components", {boxCollider({1, 1, 1})}}});
        WorldSettings settings;
        settings.contentDir = content.path();
        tw = std::make_unique<TestWorld>(settings);
        tw->world.components().add<SpawnedNpc>();
    }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once. Writing the same name again replaces the file.
    void write(const std::string& file, const nlohmann::json& json) {
        std::filesystem::create_directories((content.path() / file).parent_path());
        std::ofstream(content.path() / file) << json.dump(2);
    }
    // The scene, with a spawner of these settings on "Spawner" (a trigger volume 20 m ahead).
    void load(nlohmann::json spawner) {
        spawner["type"] = "NpcSpawner";
        // Only settings the test leaves out are filled in, so a case can name another prefab or
        // fewer points.
        if (!spawner.contains("npcPrefab")) spawner["npcPrefab"] = "Thief";
        if (!spawner.contains("spawnPoints")) spawner["spawnPoints"] = {"PointA", "PointB"};
        // A group with one waypoint, its own child "Stop" 5 m ahead of it, referred to by its path
        // from the scene root, such as "PatrolA/Stop".
        auto patrol = [](const std::string& name, float x) {
            return thing(name, {x, 0, 0}, {{{"type", "WaypointGroup"}, {"waypoints", {name + "/Stop"}}}},
                         {thing("Stop", {0, 0, 5}, nlohmann::json::array())});
        };
        tw->load({{"objects",
                   {thing("PointA", {10, 0, 0}, nlohmann::json::array()),
                    thing("PointB", {-10, 0, 0}, nlohmann::json::array()), patrol("PatrolA", 30),
                    patrol("PatrolB", -30), officer({0, 0, -40}),
                    thing("Spawner", {0, 0, 20}, {boxCollider({4, 2, 4}, true), spawner})}}});
    }
    // Finds NPCs by the prefab's name and skips destroyed objects, but a disabled one is still
    // listed. The tests index the result in the order of spawning.
    std::vector<SpawnedNpc*> thieves() {
        std::vector<SpawnedNpc*> found;
        tw->world.forEachObject([&](SceneObject& object) {
            if (object.name() == "Thief" && !object.destroyed())
                found.push_back(object.getComponent<SpawnedNpc>());
        });
        return found;
    }
    // Looked up anew at each call, so it follows the scene loaded last. It needs load() to have
    // run.
    NpcSpawner& spawner() { return *tw->object("Spawner").getComponent<NpcSpawner>(); }

    // Declared before the world, so it is destroyed after it: the folder outlives the world that
    // reads from it.
    TempDir content;
    std::unique_ptr<TestWorld> tw;
};

TEST_F(Spawner, EachNpcSetsItselfUpThenIsTakenOverInTheSameFrameAtThePointsAndPatrolsInTurn) {
    load({{"waypointGroups", {"PatrolA", "PatrolB"}},
          {"firstWaypoint", 1},
          {"npcCount", 3},
          {"spawnInterval", 1.0}});
    tw->world.step();
    ASSERT_EQ(thieves().size(), 1u);
    SpawnedNpc& first = *thieves()[0];
    // Two entries after one step: the NPC first sets itself up with its own defaults, walking, and
    // the spawner then sets it up again with the patrol and running. The reverse order would leave
    // the NPC's defaults in force.
    EXPECT_THAT(first.journal, ElementsAre("spawn first=1 walk", "spawn spawned group=PatrolA first=1 run"));
    EXPECT_EQ(first.spawnerComponent.get(), &spawner());
    EXPECT_EQ(first.object().position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(first.factionNum, 3) << "the prefab's faction";

    tw->world.advance(1.0);
    ASSERT_EQ(thieves().size(), 2u);
    // Points and patrols are taken by the running number modulo their count: the NPCs 0, 1 and 2
    // get A, B and A again.
    EXPECT_EQ(thieves()[1]->object().position(), glm::vec3(-10, 0, 0));
    EXPECT_EQ(thieves()[1]->waypointGroup.get()->object().name(), "PatrolB");
    // Five seconds would be time for five more at one a second, but npcCount ends it at the third.
    tw->world.advance(5.0);
    ASSERT_EQ(thieves().size(), 3u) << "three in all";
    EXPECT_EQ(thieves()[2]->object().position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(thieves()[2]->waypointGroup.get()->object().name(), "PatrolA");
    EXPECT_EQ(spawner().spawnedCount(), 3);
    for (SpawnedNpc* thief : thieves())
        EXPECT_TRUE(thief->orders.empty()) << "a patrol goes to its group on its own";
}

TEST_F(Spawner, AHunterIsSpawnedHuntingAndSentRunningToTheOfficer) {
    load({{"huntPlayer", true}});
    tw->world.step();
    ASSERT_EQ(thieves().size(), 1u);
    SpawnedNpc& hunter = *thieves()[0];
    // The order to go comes after the second setup, so that setup cannot wipe it out.
    EXPECT_THAT(hunter.journal, ElementsAre("spawn first=1 walk", "spawn spawned hunt first=1 run", "go"));
    ASSERT_EQ(hunter.orders.size(), 1u);
    EXPECT_FLOAT_EQ(hunter.orders[0].position.x, 0.0f);
    EXPECT_FLOAT_EQ(hunter.orders[0].position.z, -40.0f) << "where the officer stood";
    EXPECT_TRUE(hunter.orders[0].run);
    EXPECT_FALSE(hunter.waypointGroup);
}

TEST_F(Spawner, NoMoreThanMaxAliveAreUpAtOnceAndADownedOneIsReplaced) {
    load({{"npcCount", 3}, {"maxAlive", 1}, {"spawnInterval", 0.5}});
    // Time for several spawns at 0.5 s apart, yet the one that is up blocks the rest.
    tw->world.advance(2.0);
    ASSERT_EQ(thieves().size(), 1u);
    EXPECT_EQ(spawner().aliveCount(), 1);
    // Disabling takes the NPC out of aliveCount() but leaves its object in the scene, which is why
    // two thieves are found below while one counts as alive.
    thieves()[0]->setEnabled(false); // down
    tw->world.advance(0.6);
    EXPECT_EQ(thieves().size(), 2u);
    EXPECT_EQ(spawner().aliveCount(), 1);
}

TEST_F(Spawner, WaitingForTheOfficerItBeginsWhenHeWalksIntoItAfterTheDelay) {
    load({{"waitForOfficer", true}, {"startDelay", 0.5}});
    tw->world.advance(2.0);
    // Another object entering the volume must not start the spawner, nor use up the start.
    tw->world.enterTrigger(tw->object("Spawner"), tw->object("PointA"));
    tw->world.advance(2.0);
    EXPECT_TRUE(thieves().empty()) << "only the officer starts it";
    tw->world.enterTrigger(tw->object("Spawner"), tw->object("Officer"));
    // 0.25 s is still inside the 0.5 s delay; the next step brings the total to 0.75 s, past it.
    tw->world.advance(0.25);
    EXPECT_TRUE(thieves().empty());
    tw->world.advance(0.5);
    EXPECT_EQ(thieves().size(), 1u);
}

TEST_F(Spawner, APrefabWithoutAnNpcAMissingPrefabAndAPointGoneSpawnNothing) {
    struct Case {
        nlohmann::json settings;
        const char* logged;
        bool pointGone = false;
    };
    for (const Case& c :
         {Case{{{"npcPrefab", "Crate"}}, "NPC of npcPrefab \"Crate\" is empty"},
          Case{{{"npcPrefab", "Nowhere"}}, "prefab \"Nowhere\" not instantiated"},
          Case{{{"spawnPoints", {"PointA"}}, {"startDelay", 0.1}}, "spawnPoints[0] is missing", true}}) {
        load(c.settings);
        // The start delay of 0.1 s leaves time to destroy the point after loading and before the
        // first spawn.
        if (c.pointGone) tw->world.destroy(tw->object("PointA"));
        tw->world.advance(0.5);
        EXPECT_TRUE(thieves().empty()) << c.logged;
        EXPECT_EQ(spawner().spawnedCount(), 0);
        EXPECT_TRUE(tw->world.logHub().contains(c.logged)) << tw->faults();
        // A crate that was instantiated and then found to hold no NPC must not stay behind in the
        // scene.
        int crates = 0;
        tw->world.forEachObject(
            [&](SceneObject& object) { crates += object.name() == "Crate" && !object.destroyed(); });
        EXPECT_EQ(crates, 0);
    }
}

TEST_F(Spawner, APrefabThatSpawnsItselfAgainOrPastTheScenesObjectsIsRefusedWithOneLine) {
    // A thief spawning thieves fills the scene in its first frame; so would a pair spawning each other
    // through a prefab one of them places. A boss bringing 10,000 lieutenants that each bring 10,000
    // thieves comes to no end either: its NPCs fill the 50,000 objects and stall every frame.
    const auto npcWithSpawner = [](const std::string& name, const std::string& spawns, nlohmann::json children) {
        // The spawner sits on the spawned NPC itself and uses the NPC's child "Here" as its point,
        // so one such NPC is two objects. With no interval, nothing but the count would hold it
        // back.
        nlohmann::json spawner = {{"type", "NpcSpawner"}, {"npcPrefab", spawns}, {"spawnPoints", {"Here"}},
                                  {"npcCount", 10000}, {"spawnInterval", 0}};
        children.push_back({{"name", "Here"}});
        return nlohmann::json{{"name", name},
                              {"components", {{{"type", "SpawnedNpc"}}, spawner}},
                              {"children", children}};
    };
    write("prefabs/Breeder.json", npcWithSpawner("Breeder", "Breeder", nlohmann::json::array()));
    write("prefabs/Mother.json", npcWithSpawner("Mother", "Child", nlohmann::json::array()));
    write("prefabs/Boss.json", npcWithSpawner("Boss", "Lieutenant", nlohmann::json::array()));
    nlohmann::json captain = npcWithSpawner("Captain", "Boss", nlohmann::json::array());
    // Index 1 is the spawner, after the NPC component.
    captain["components"][1].erase("npcCount"); // one Boss, the spawner's own count
    write("prefabs/Captain.json", captain);
    write("prefabs/Lieutenant.json", npcWithSpawner("Lieutenant", "Thief", nlohmann::json::array()));
    write("prefabs/Child.json",
          {{"name", "Child"}, {"components", {{{"type", "SpawnedNpc"}}}}, {"children", {{{"prefab", "Mother"}}}}});
    struct Case {
        const char* prefab;
        const char* line;
    };
    // Boss: 10,000 lieutenants of two objects make 20,000, and their 10,000 thieves each make
    // 100,000,000, together 100,020,000. Captain adds one Boss of two objects, hence 100,020,002.
    // Mother's loop closes through a placed child rather than a second spawner.
    for (const Case& c : {Case{"Breeder", "prefab \"Breeder\" brings copies of itself into play without end "
                                          "(Breeder spawns Breeder by NpcSpawner.npcPrefab)"},
                          Case{"Mother", "prefab \"Mother\" brings copies of itself into play without end "
                                         "(Mother spawns Child by NpcSpawner.npcPrefab, Child places Mother)"},
                          Case{"Boss", "prefab \"Boss\" spawns up to 100020000 objects into play, its copies' "
                                       "spawns included, more than the 50000 a scene may have"},
                          Case{"Captain", "prefab \"Captain\" spawns up to 100020002 objects into play"}}) {
        load({{"npcPrefab", c.prefab}, {"spawnInterval", 0}});
        const std::size_t before = tw->world.objectCount();
        tw->world.advance(0.5);
        // Refused before anything is created: not even the first copy appears.
        EXPECT_EQ(tw->world.objectCount(), before) << c.prefab;
        int lines = 0;
        // The half second covers many frames, so a refusal repeated on each attempt would be
        // counted more than once. Each text names its own prefab, which keeps the cases apart.
        for (const auto& line : tw->world.logHub().captured())
            lines += line.text.find(c.line) != std::string::npos;
        EXPECT_EQ(lines, 1) << tw->faults();
    }
}

} // namespace
} // namespace patrol::test

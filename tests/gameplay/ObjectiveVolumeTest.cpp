/*
 * Checks that an objective volume adds one to the level's progress when a body with an accepted
 * tag enters it, then hides and ignores later entries. The fixture opens a level and builds
 * volumes and entrants at run time. A test reports entries to the engine, steps it, and reads the
 * controller's progress() and the volume's own state. The last test uses a bare world with no game
 * controller, where the missing count is logged as a fault.
 */
#include "gameplay/ObjectiveVolume.h"

#include "support/GameplayScene.h"

namespace patrol::test {
namespace {

// Objectives placed into a running gameplay scene, entered as the physics step delivers entries.
class Objectives : public GameplayScene {
protected:
    // Level 3 closes at three counts, which the test of three objectives relies on.
    void SetUp() override {
        GameplayScene::SetUp();
        open(3);
        at(1);
    }
    // The accepted tags are set before the next step, so the volume has them when its first entry
    // is handled.
    SceneObject& objective(const std::string& name, std::vector<std::string> enteredBy) {
        SceneObject& volume = engine().createObject(name);
        volume.addComponent<ObjectiveVolume>().enteredBy = std::move(enteredBy);
        return volume;
    }
    SceneObject& entrant(const std::string& name, const std::string& tag) {
        SceneObject& body = engine().createObject(name);
        body.setTag(tag);
        return body;
    }
};

struct EntryCase {
    const char* name;
    std::vector<std::string> enteredBy;
    // A tag listed twice makes two separate bodies, which stand for two colliders of one officer.
    std::vector<const char*> entrantTags; // all entering in the same step
    int counted;
};

TEST_F(Objectives, CountsOnceForTheFirstEntrantWithOneOfItsTagsAndThenHides) {
    const EntryCase cases[] = {
        {"the officer on foot", {"Officer"}, {"Officer"}, 1},
        {"the car at an objective on foot", {"Officer"}, {"Player"}, 0},
        {"the car at a driving objective", {"Player"}, {"Player"}, 1},
        {"either, both in one step", {"Officer", "Player"}, {"Player", "Officer"}, 1},
        {"two colliders of one officer", {"Officer"}, {"Officer", "Officer"}, 1},
        {"a thieves' car", {"Officer", "Player"}, {"Chase"}, 0},
        {"tags are exact", {"Officer"}, {"officer"}, 0},
    };
    // All cases share one scene and its progress is not reset, so the expected value is a running
    // sum: 1, 1, 2, 3, 4, 4, 4.
    int total = 0;
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& volume = objective(std::string("Objective ") + c.name, c.enteredBy);
        // Every entry is reported before the single step. The case with both a car and an officer
        // thus brings two accepted entrants at once and must still count one.
        for (const char* tag : c.entrantTags)
            engine().enterTrigger(volume, entrant(std::string("Entrant ") + tag, tag));
        engine().step();
        total += c.counted;
        EXPECT_EQ(game().progress(), total);
        // A volume that refused its entrant stays visible and can still be reached later.
        EXPECT_EQ(volume.activeSelf(), c.counted == 0);
        EXPECT_EQ(volume.getComponent<ObjectiveVolume>()->reached(), c.counted == 1);
    }
    EXPECT_EQ(world->errorLines(), 0) << world->faults();
}

TEST_F(Objectives, AReachedObjectiveShownAgainDoesNotCountAgain) {
    SceneObject& volume = objective("Door", {"Officer"});
    SceneObject& officer = entrant("Officer", "Officer");
    engine().enterTrigger(volume, officer);
    engine().step();
    ASSERT_EQ(game().progress(), 1);
    // Showing the volume again does not clear its reached state, so the second entry leaves
    // progress at 1.
    volume.setActive(true); // as a sequence showing the level's content again might
    engine().enterTrigger(volume, officer);
    engine().step();
    EXPECT_EQ(game().progress(), 1);
}

TEST_F(Objectives, ThreeObjectivesCloseALevelThatNeedsThree) {
    SceneObject& officer = entrant("Officer", "Officer");
    for (int i = 0; i < 3; ++i) {
        // Checked before each entry, at counts 0, 1 and 2, so a closing that began too early would
        // fail here.
        EXPECT_FALSE(game().closing());
        engine().enterTrigger(objective("Objective" + std::to_string(i), {"Officer"}), officer);
        engine().step();
    }
    EXPECT_EQ(game().progress(), 3);
    EXPECT_TRUE(game().closing()) << "level 3 closes at three";
}

// Hiding does not depend on the count getting through: with no controller to tell, the volume logs
// the skipped step and still disappears.
TEST(ObjectiveVolumeFaults, WithoutAGameplayControllerItIsASceneDataFaultAndStillHides) {
    TestWorld tw;
    tw.load({{"objects",
              {{{"name", "Door"}, {"components", {{{"type", "ObjectiveVolume"}}}}},
               {{"name", "Officer"}, {"tag", "Officer"}}}}});
    tw.world.enterTrigger(tw.object("Door"), tw.object("Officer"));
    tw.world.step();
    EXPECT_TRUE(tw.world.logHub().contains(
        "scene data fault: ObjectiveVolume on \"Door\": GamePlay.instance is empty; the step was skipped"))
        << tw.faults();
    EXPECT_FALSE(tw.object("Door").activeSelf());
}

} // namespace
} // namespace patrol::test

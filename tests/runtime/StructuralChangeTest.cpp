/*
 * Checks that objects can be created, destroyed and activated, and scenes loaded, from inside
 * component hooks. A Changer component reads from its scene data which hook to act in and what to
 * ask for; the fixture writes that scene, provoke makes the hook run, and a few more frames let
 * the change settle. Probe components record their hooks in a static journal, which shows how new
 * objects joined. The later tests cover objects made during an unload, fault reports for a reused
 * slot, prefab instantiation and the limit on objects in a scene.
 */
#include "Probe.h"
#include "engine/SceneLoader.h"
#include "support/TestWorld.h"

#include <fstream>
#include <gmock/gmock.h>

namespace patrol::test {
namespace {

// The numeric values matter: they are written into the scene data as integers and cast back by
// Changer, and the hook also indexes the list of hook names in the test.
enum class Hook { Created, Enabled, Started, Frame, Trigger, Disabled, Destroyed };
enum class Change { Create, Destroy, Activate, Load };

// Asks for one structural change from one of its hooks: creates "Spawned" (with a probe), destroys or
// activates "Target", or loads "Second".
class Changer : public Component {
public:
    // The field names are the keys under which loadFirst writes the two values into the scene
    // file.
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<Changer>("Changer")
                                              .field("when", &Changer::when)
                                              .field("what", &Changer::what)
                                              .build();
        return type;
    }
    // Plain integers that hold a Hook and a Change; act casts them back.
    std::int32_t when = 0;
    std::int32_t what = 0;

protected:
    void onCreated() override { act(Hook::Created); }
    void onEnabled() override { act(Hook::Enabled); }
    void onStarted() override { act(Hook::Started); }
    void onFrameUpdate() override { act(Hook::Frame); }
    void onTriggerEntered(SceneObject&) override { act(Hook::Trigger); }
    void onDisabled() override { act(Hook::Disabled); }
    void onDestroyed() override { act(Hook::Destroyed); }

private:
    void act(Hook hook) {
        // The exchange is reached only when the hook matches, so other hooks do not use up the one
        // action. Without the flag, a frame hook would ask again in every update.
        if (static_cast<Hook>(when) != hook || std::exchange(m_done, true)) return;
        Runtime& world = runtime();
        SceneObject* target = nullptr;
        // Walks the objects instead of calling findObject because Target starts out inactive and
        // findObject sees only active objects.
        world.forEachObject([&](SceneObject& object) {
            if (object.name() == "Target") target = &object;
        });
        switch (static_cast<Change>(what)) {
        case Change::Create:
            // Configured before it joins: its created hook already sees the label.
            world.createObject("Spawned").addComponent<Probe>().label = "spawned";
            break;
        case Change::Destroy:
            if (target) world.destroy(*target);
            break;
        case Change::Activate:
            if (target) target->setActive(true);
            break;
        case Change::Load:
            world.loadScene("Second");
            break;
        }
    }
    bool m_done = false;
};

class StructuralChange : public ::testing::Test {
public:
    // Called once by GoogleTest and again by the test that loops over hooks, so it has to replace
    // the old world completely. First.json is listed here, but its content is written later by the
    // test.
    void SetUp() override {
        write("scenes/Second.json",
              {{"objects", {{{"name", "S"}, {"components", {{{"type", "Probe"}, {"label", "s"}}}}}}}});
        write("scenes.json", {{"scenes",
                               {{{"index", 0}, {"name", "First"}, {"file", "scenes/First.json"}},
                                {{"index", 1}, {"name", "Second"}, {"file", "scenes/Second.json"}}}}});
        WorldSettings settings;
        settings.contentDir = content.path();
        tw = std::make_unique<TestWorld>(settings);
        tw->world.components().add<Probe>();
        tw->world.components().add<Changer>();
        ASSERT_TRUE(tw->world.readSceneList());
        // Comes last because assigning the new world destroys the old one, whose probes may still
        // record hooks as they are unloaded.
        Probe::journal().clear();
    }
    void write(const std::string& file, const nlohmann::json& json) {
        std::filesystem::create_directories((content.path() / file).parent_path());
        std::ofstream(content.path() / file) << json.dump(2);
    }
    // "Changer" acting in `when`, and an inactive "Target" with a probe.
    void loadFirst(Hook when, Change what) {
        // Target is inactive so that activating it is a real change, and Other is there to take
        // part in the trigger.
        write("scenes/First.json", {{"objects",
                                     {{{"name", "Changer"},
                                       {"components",
                                        {{{"type", "Changer"},
                                          {"when", static_cast<int>(when)},
                                          {"what", static_cast<int>(what)}}}}},
                                      {{"name", "Target"},
                                       {"active", false},
                                       {"components", {{{"type", "Probe"}, {"label", "target"}}}}},
                                      {{"name", "Other"}}}}});
        ASSERT_TRUE(tw->world.loadSceneNow("First")) << tw->faults();
    }
    // Adds the comparison as 0 or 1. Inactive objects are counted too, so a Target that was not
    // activated still shows up here.
    int count(const std::string& name) {
        int found = 0;
        tw->world.forEachObject([&](SceneObject& object) { found += object.name() == name; });
        return found;
    }
    // The hooks the probe labelled `label` recorded, the first `most` of them.
    std::vector<std::string> journalOf(const std::string& label, std::size_t most = SIZE_MAX) {
        // Turns an entry such as "spawned:created" into "created". The colon belongs to the match,
        // so an empty label finds only entries recorded without a label.
        std::vector<std::string> entries;
        for (const std::string& entry : Probe::journal())
            if (entry.starts_with(label + ":") && entries.size() < most)
                entries.push_back(entry.substr(label.size() + 1));
        return entries;
    }

    TempDir content;
    std::unique_ptr<TestWorld> tw;
};

// Brings about the hook: the load itself for created and enabled, else what runs it.
void provoke(StructuralChange& test, Hook hook) {
    World& world = test.tw->world;
    SceneObject* changer = world.findObject("Changer");
    switch (hook) {
    // The load has already run the created and enabled hooks. Started and frame run in the step at
    // the end.
    case Hook::Created:
    case Hook::Enabled:
    case Hook::Started:
    case Hook::Frame:
        break;
    case Hook::Trigger:
        // Lets the changer start and update normally first, so the trigger reaches a component
        // that is fully in play.
        world.step();
        world.enterTrigger(*changer, *world.findObject("Other"));
        break;
    case Hook::Disabled:
        world.step();
        changer->setActive(false);
        break;
    case Hook::Destroyed:
        world.step();
        // Destruction is put off to the end of a frame, so the destroyed hook runs in the step
        // below.
        world.destroy(*changer);
        break;
    }
    world.step();
}

TEST_F(StructuralChange, AskedForInAnyHookIsAppliedAtTheNextSetPoint) {
    // Listed in the order of the enum, as are the names, so that the value of a hook picks its own
    // name.
    const Hook hooks[] = {Hook::Created, Hook::Enabled,  Hook::Started,  Hook::Frame,
                          Hook::Trigger, Hook::Disabled, Hook::Destroyed};
    const char* hookNames[] = {"created", "enabled", "started", "frame", "trigger", "disabled", "destroyed"};
    for (const Change change : {Change::Create, Change::Destroy, Change::Activate, Change::Load})
        for (const Hook hook : hooks) {
            SCOPED_TRACE(testing::Message() << "change " << static_cast<int>(change) << " from the "
                                            << hookNames[static_cast<int>(hook)] << " hook");
            // Builds a new world with an empty journal for each of the 4 x 7 = 28 combinations, so
            // that no combination sees the objects of the one before.
            SetUp();
            loadFirst(hook, change);
            provoke(*this, hook);
            // A change asked for at the very end of a frame needs further frames before its
            // objects have been started and updated.
            tw->world.stepFrames(2);
            switch (change) {
            case Change::Create:
                // Joined once, configured before its first hook, started before its first update.
                EXPECT_EQ(count("Spawned"), 1);
                // Limited to the first four entries, because the number of updates that follow
                // depends on which hook asked.
                EXPECT_THAT(journalOf("spawned", 4),
                            testing::ElementsAre("created", "enabled", "started", "update"));
                EXPECT_EQ(journalOf("").size(), 0u) << "no hook ran before its label was set";
                break;
            case Change::Destroy:
                EXPECT_EQ(count("Target"), 0);
                break;
            case Change::Activate:
                ASSERT_EQ(count("Target"), 1);
                // findObject passes over inactive objects, so finding Target proves that it was
                // activated.
                EXPECT_TRUE(tw->world.findObject("Target"));
                EXPECT_THAT(journalOf("target", 3), testing::ElementsAre("created", "enabled", "started"));
                break;
            case Change::Load:
                EXPECT_EQ(tw->world.activeScene().name, "Second");
                // Target belongs to the first scene and must have gone with it.
                EXPECT_EQ(count("Target"), 0);
                EXPECT_THAT(journalOf("s"), testing::Contains("started"));
                break;
            }
            // Asking from inside a hook is a permitted use, so it must not leave an error line in
            // the log.
            EXPECT_EQ(tw->errorLines(), 0) << tw->faults();
        }
}

// Creates an object with a probe when it is destroyed.
class Mourner : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<Mourner>("Mourner").build();
        return type;
    }

protected:
    // Runs while the world is taking objects down, so the new object is asked for in the middle of
    // an unload.
    void onDestroyed() override { runtime().createObject("Wake").addComponent<Probe>().label = "wake"; }
};

TEST_F(StructuralChange, ObjectsCreatedWhileTheirSceneUnloadsGoWithIt) {
    tw->world.components().add<Mourner>();
    nlohmann::json many = nlohmann::json::array();
    // More than the object list holds in reserve, so that it grows while the unload walks it.
    for (int i = 0; i < 64; ++i)
        many.push_back({{"name", "M" + std::to_string(i)}, {"components", {{{"type", "Mourner"}}}}});
    write("scenes/First.json", {{"objects", many}});
    ASSERT_TRUE(tw->world.loadSceneNow("First"));
    tw->world.step();
    // Unloads the 64 mourners, which together ask for 64 new objects while the load is under way.
    ASSERT_TRUE(tw->world.loadSceneNow("Second"));
    EXPECT_EQ(count("Wake"), 0) << "a load replaces everything";
    EXPECT_EQ(count("M0"), 0);
    EXPECT_EQ(journalOf("wake").size(), 0u) << "never joined, so never created";
    // Gives an object that was merely waiting to join the time to do so. After that only S may be
    // left.
    tw->world.stepFrames(2);
    EXPECT_EQ(tw->world.objectCount(), 1u);
    // The world's own end unloads the same way.
    ASSERT_TRUE(tw->world.loadSceneNow("First"));
    // Nothing is compared afterwards: the check is that the world can be destroyed while its 64
    // mourners ask for objects.
    tw.reset();
}

TEST_F(StructuralChange, AFaultIsReportedOnceForEachComponentEvenInAReusedSlot) {
    tw->world.components().add<Probe>();
    // A probe's targets are checked positions: a missing one is a fault.
    auto faultFrom = [&](const std::string& name) {
        // The new probe has no targets, so position 3 is missing: at returns null and reports a
        // fault.
        Probe& probe = tw->world.createObject(name).addComponent<Probe>();
        EXPECT_EQ(probe.at(probe.targets, 3), nullptr);
        return &probe;
    };
    write("scenes/First.json", {{"objects", nlohmann::json::array()}});
    ASSERT_TRUE(tw->world.loadSceneNow("First"));
    Probe* first = faultFrom("First");
    tw->world.destroy(first->object());
    // The destroyed probe's slot is free only after this frame. From here on `first` serves as an
    // address to compare and must not be dereferenced.
    tw->world.step();
    Probe* second = faultFrom("Second");
    EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first)) << "the freed slot is reused";
    int lines = 0;
    for (const auto& line : tw->world.logHub().captured())
        lines += line.text.starts_with("scene data fault: Probe on ");
    // One line for each of the two probes. They share an address, so the address alone cannot
    // decide whether a component's fault was already reported.
    EXPECT_EQ(lines, 2) << tw->faults();
}

TEST_F(StructuralChange, APrefabIsInstantiatedWholeWithItsReferencesToItsOwnCopy) {
    // The target "Eyes" names the prefab's own child, so it has to be looked up inside the copy
    // and not in the scene, where two objects have that name.
    write("prefabs/Guard.json",
          {{"name", "Guard"},
           {"components", {{{"type", "Probe"}, {"label", "guard"}, {"targets", {"Eyes"}}}}},
           {"children", {{{"name", "Eyes"}, {"position", {0, 1.7, 0}}}}}});
    write("prefabs/Broken.json", {{"name", "Broken"}, {"components", {{{"type", "Nothing"}}}}});
    write("scenes/First.json", {{"objects", nlohmann::json::array()}});
    ASSERT_TRUE(tw->world.loadSceneNow("First"));
    // A quarter turn about the vertical axis. The quaternion (1, 0, 0, 0) used below is glm's w,
    // x, y, z order and means no turn.
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    SceneObject* first = tw->world.instantiate("Guard", {5, 0, 0}, turned);
    SceneObject* second = tw->world.instantiate("Guard", {-5, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(count("Guard"), 2);
    // Eyes lies on the axis of the turn, so the rotation leaves it in place and only the offset
    // counts: (5, 0, 0) + (0, 1.7, 0).
    EXPECT_NEAR(glm::distance(first->find("Eyes")->position(), glm::vec3(5, 1.7f, 0)), 0.0f, 1e-5f);
    // Each copy's probe looks at its own child.
    EXPECT_EQ(first->getComponent<Probe>()->targets.at(0).get(), first->find("Eyes"));
    EXPECT_EQ(second->getComponent<Probe>()->targets.at(0).get(), second->find("Eyes"));
    // No frame has been stepped, so instantiate runs created and enabled itself, and started is
    // still to come.
    EXPECT_THAT(journalOf("guard"), testing::ElementsAre("created", "enabled", "created", "enabled"));

    EXPECT_EQ(tw->world.instantiate("Broken", {}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(tw->world.instantiate("Nowhere", {}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(tw->world.logHub().contains("prefab \"Broken\" not instantiated: 1 fault(s) in its data"));
    EXPECT_TRUE(tw->world.logHub().contains("prefab \"Nowhere\" not instantiated"));
    // The object must not be left behind half built when its component type is unknown.
    EXPECT_EQ(count("Broken"), 0);
}

TEST_F(StructuralChange, SpawnsInPlayStopAtTheObjectsASceneMayHaveWithOneLine) {
    // A scene three objects short of the most it may have, and a prefab of two.
    write("prefabs/Pair.json", {{"name", "Pair"}, {"children", {{{"name", "Half"}}}}});
    const std::size_t most = SceneLoader::maxSceneObjects;
    // 50000 - 3 = 49997 objects. The first pair makes 49999, and a second would make 50001.
    write("scenes/First.json", {{"objects", std::vector<nlohmann::json>(most - 3, {{"name", "Block"}})}});
    ASSERT_TRUE(tw->world.loadSceneNow("First"));
    const glm::quat still(1, 0, 0, 0);
    EXPECT_NE(tw->world.instantiate("Pair", {}, still), nullptr);
    EXPECT_EQ(tw->world.instantiate("Pair", {}, still), nullptr) << "two more would make 50001";
    EXPECT_EQ(tw->world.instantiate("Pair", {}, still), nullptr);
    // The refused pair adds nothing, not even the single object there was still room for.
    EXPECT_EQ(tw->world.objectCount(), most - 1);
    // Counts the log lines of this refusal. The text includes the number in play, so the refusal
    // must have come at 49999 objects.
    const auto refusals = [&] {
        int lines = 0;
        for (const auto& line : tw->world.logHub().captured())
            lines +=
                line.text.starts_with("prefab \"Pair\" not instantiated: it would take the scene past 50000 "
                                      "objects, the most a scene may have (49999 are in play)");
        return lines;
    };
    EXPECT_EQ(refusals(), 1) << tw->faults();
    // Room made in play is room to spawn in; a scene load says it again.
    tw->world.destroy(*tw->world.findObject("Block"));
    // The block is gone after this frame, which leaves 49998. The next pair then makes exactly
    // 50000, which is allowed.
    tw->world.step();
    EXPECT_NE(tw->world.instantiate("Pair", {}, still), nullptr);
    ASSERT_TRUE(tw->world.loadSceneNow("First"));
    for (int i = 0; i < 3; ++i)
        tw->world.instantiate("Pair", {}, still);
    // After the reload one pair fits and two are refused, with one line between them. Together
    // with the line from before the load that makes two.
    EXPECT_EQ(refusals(), 2) << tw->faults();
}

} // namespace
} // namespace patrol::test

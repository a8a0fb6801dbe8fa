/*
 * Checks the order in which a world calls component hooks, by comparing the journal that Probe
 * components write with an expected list of "label:hook" entries. The fixture writes two small
 * scenes and a scene list into a temporary directory and builds a world that reads them. A
 * parameterized case runs its preparation, clears the journal, runs its action and compares. The
 * plain tests look at handles, scene changes and object lookup instead. The journal is static, so
 * it outlives a world and must be cleared before the part that counts. The final test asks
 * component types which per-frame hooks they override.
 */
#include "Probe.h"
#include "support/JsonList.h"
#include "support/TestWorld.h"

#include <fstream>

namespace patrol::test {
namespace {

// Builds the scene data of one object with a single Probe on it. The children go through asList
// because a braced list holding one json value, as A and B pass here, may be taken by the compiler
// for that value itself instead of an array of one.
nlohmann::json probe(const std::string& name, const std::string& label, bool active = true,
                     nlohmann::json children = nlohmann::json::array(), bool enabled = true) {
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "Probe"}, {"label", label}, {"enabled", enabled}}}},
            {"children", asList(std::move(children))}};
}

// "First": A (a) with child C (c); B (b, inactive) with child D (d); E (e, its probe disabled).
// "Second": S (s).
class Lifecycle : public ::testing::Test {
public:
    // The files must exist before readSceneList, and Probe must be registered before a scene that
    // names it is loaded. No scene is loaded here, so a test picks its own moment for that.
    void SetUp() override {
        write("scenes/First.json",
              {{"objects",
                {probe("A", "a", true, {probe("C", "c")}), probe("B", "b", false, {probe("D", "d")}),
                 probe("E", "e", true, nlohmann::json::array(), false)}}});
        write("scenes/Second.json", {{"objects", {probe("S", "s")}}});
        // The file paths are relative to the content directory. The alias "Other" gives the second
        // scene another name to be loaded by.
        write(
            "scenes.json",
            {{"scenes",
              {{{"index", 0}, {"name", "First"}, {"file", "scenes/First.json"}},
               {{"index", 1}, {"name", "Second"}, {"file", "scenes/Second.json"}, {"aliases", {"Other"}}}}}});
        WorldSettings settings;
        settings.contentDir = content.path();
        tw = std::make_unique<TestWorld>(settings);
        tw->world.components().add<Probe>();
        ASSERT_TRUE(tw->world.readSceneList());
        // The journal belongs to the Probe type and not to the world, so entries of an earlier
        // test in the same process would still be in it.
        Probe::journal().clear();
    }
    // An ofstream does not create directories, so the parent is made first. The stream is a
    // temporary that closes at the end of the statement, which leaves the file complete for the
    // world to read.
    void write(const std::string& file, const nlohmann::json& json) {
        std::filesystem::create_directories((content.path() / file).parent_path());
        std::ofstream(content.path() / file) << json.dump(2);
    }
    // Takes a path such as "B/D" and also reaches inactive objects, which findObject does not; the
    // cases that activate B depend on that.
    SceneObject& object(const std::string& path) { return tw->object(path); }
    World& world() { return tw->world; }

    // Declared before the world, so it is destroyed after it: the content directory outlasts the
    // world that reads from it.
    TempDir content;
    std::unique_ptr<TestWorld> tw;
};

// One row of the order table. An empty `before` is skipped, which leaves `act` to start from a
// world with no scene loaded.
struct LifecycleCase {
    const char* name;
    std::function<void(Lifecycle&)> before; // run, then the journal is cleared
    std::function<void(Lifecycle&)> act;    // what the expected journal records
    std::vector<std::string> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const LifecycleCase& c, std::ostream* out) {
    *out << c.name;
}

class LifecycleOrder : public Lifecycle, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleOrder, RecordsHooksInOrder) {
    const LifecycleCase& c = GetParam();
    if (c.before) c.before(*this);
    // Drops what SetUp and `before` recorded, so the expected list holds just the hooks that `act`
    // causes.
    Probe::journal().clear();
    c.act(*this);
    EXPECT_EQ(Probe::journal(), c.expected) << tw->faults();
}

// Serves both as a preparation and as the action of the first case. It returns void because
// ASSERT_TRUE leaves the function with a plain return.
void loadFirst(Lifecycle& l) {
    ASSERT_TRUE(l.world().loadSceneNow("First"));
}
// The extra frame gets the started hooks of a and c out of the way, so they do not turn up in the
// journal of the cases that begin here.
void loadAndRun(Lifecycle& l) {
    loadFirst(l);
    l.world().step();
}
// One ordinary frame of the first scene: the updates come before the late updates, parent before
// child within both. B and D are inactive and E's probe is disabled, so they add nothing.
const std::vector<std::string> oneFrameOfAC = {"a:update", "c:update", "a:late", "c:late"};

// Takes the first list by value and appends to that copy, so the shared frame list stays as it is.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The last argument turns the case names into test names, so they must be unique and made of
// characters GoogleTest accepts. In the first case, created and enabled come in pairs, object by
// object and parent first. b and d are absent because B is inactive, and e is created without
// being enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleOrder,
    ::testing::Values(LifecycleCase{"LoadCreatesThenEnablesActiveObjectsInFileOrder",
                                    nullptr,
                                    loadFirst,
                                    {"a:created", "a:enabled", "c:created", "c:enabled", "e:created"}},
                      LifecycleCase{"FirstFrameStartsEverythingBeforeAnyUpdate", loadFirst,
                                    [](Lifecycle& l) { l.world().step(); },
                                    join({"a:started", "c:started"}, oneFrameOfAC)},
                      LifecycleCase{"ActivatingCreatesEnablesAndStartsBeforeFirstUpdate",
                                    loadAndRun,
                                    [](Lifecycle& l) {
                                        // The hooks of B and D run for the first time here, as the
                                        // load skipped them. Their updates then take place after
                                        // c's and before the first late update.
                                        l.object("B").setActive(true);
                                        l.world().step();
                                    },
                                    {"b:created", "b:enabled", "d:created", "d:enabled", "b:started",
                                     "d:started", "a:update", "c:update", "b:update", "d:update", "a:late",
                                     "c:late", "b:late", "d:late"}},
                      LifecycleCase{"DeactivatingDisablesTheSubtreeAndStopsItsUpdates",
                                    loadAndRun,
                                    [](Lifecycle& l) {
                                        // A's subtree held the only probes that were updating, so
                                        // the frame that follows records nothing. Disabling goes
                                        // parent first, the reverse of destruction.
                                        l.object("A").setActive(false);
                                        l.world().step();
                                    },
                                    {"a:disabled", "c:disabled"}},
                      LifecycleCase{
                          "ReactivatingEnablesAgainWithoutASecondCreateOrStart", loadAndRun,
                          [](Lifecycle& l) {
                              l.object("A").setActive(false);
                              l.object("A").setActive(true);
                              l.world().step();
                          },
                          join({"a:disabled", "c:disabled", "a:enabled", "c:enabled"}, oneFrameOfAC)},
                      LifecycleCase{"ChildHiddenUnderAnInactiveParentIsCreatedOnlyWhenShown",
                                    loadAndRun,
                                    [](Lifecycle& l) {
                                        // With D switched off by itself, showing B runs only b's
                                        // hooks, and d's come when D is shown too. No frame is
                                        // stepped, so setActive must run these hooks at once and
                                        // no started hook appears.
                                        l.object("B/D").setActive(false);
                                        l.object("B").setActive(true);
                                        l.object("B/D").setActive(true);
                                    },
                                    {"b:created", "b:enabled", "d:created", "d:enabled"}},
                      LifecycleCase{"EnablingADisabledComponentStartsItNextFrame",
                                    loadAndRun,
                                    [](Lifecycle& l) {
                                        // e's created hook ran at load although the probe was
                                        // disabled, so enabling adds just "e:enabled". Its start
                                        // waits for the next frame and comes before that frame's
                                        // updates.
                                        l.object("E").getComponent<Probe>()->setEnabled(true);
                                        l.world().step();
                                    },
                                    {"e:enabled", "e:started", "a:update", "c:update", "e:update", "a:late",
                                     "c:late", "e:late"}},
                      LifecycleCase{"ReloadDestroysThenRecreatesAtTheEndOfTheFrame", loadAndRun,
                                    [](Lifecycle& l) {
                                        // The request is held until the frame has run with the old
                                        // objects. Teardown takes c before a, and e has no
                                        // disabled entry because it was never enabled. The new
                                        // objects are not started until a later frame.
                                        l.world().reloadScene();
                                        l.world().step();
                                    },
                                    join(oneFrameOfAC, {"c:disabled", "c:destroyed", "a:disabled",
                                                        "a:destroyed", "e:destroyed", "a:created",
                                                        "a:enabled", "c:created", "c:enabled", "e:created"})},
                      LifecycleCase{
                          "ObjectMarkedToSurviveIsKeptByALoad", loadAndRun,
                          [](Lifecycle& l) {
                              // A keeps its child C and neither gets a second created or started.
                              // The first step ends with the load; the second starts s and runs
                              // all three. B and D vanish without an entry, as they were never
                              // created.
                              l.world().keepAcrossLoads(l.object("A"));
                              l.world().loadScene("Other");
                              l.world().step();
                              l.world().step();
                          },
                          join(join(oneFrameOfAC, {"e:destroyed", "s:created", "s:enabled", "s:started"}),
                               {"a:update", "c:update", "s:update", "a:late", "c:late", "s:late"})},
                      LifecycleCase{
                          "DestroyIsAppliedAtTheEndOfTheFrameChildrenFirst", loadAndRun,
                          [](Lifecycle& l) {
                              // The second step adds nothing to the journal, which shows that the
                              // destroyed probes no longer update.
                              l.world().destroy(l.object("A"));
                              l.world().step();
                              l.world().step();
                          },
                          join(oneFrameOfAC, {"c:disabled", "c:destroyed", "a:disabled", "a:destroyed"})},
                      LifecycleCase{
                          "TriggersAndCollisionsComeBeforeUpdatesAndReachDisabledComponents", loadAndRun,
                          [](Lifecycle& l) {
                              // The entry goes to the first object passed and names the second, so
                              // E's disabled probe notes "trigger A" and A's notes "collision E".
                              l.world().enterTrigger(l.object("E"), l.object("A"));
                              l.world().collide(l.object("A"), l.object("E"));
                              l.world().step();
                          },
                          join({"e:trigger A", "a:collision E"}, oneFrameOfAC)},
                      LifecycleCase{"PauseAndResumeReachEnabledComponentsFirstInTheFrame", loadAndRun,
                                    [](Lifecycle& l) {
                                        // e's disabled probe is not told of the pause. The updates
                                        // of a and c still run in the frame that reports it.
                                        l.world().setApplicationPaused(true);
                                        l.world().step();
                                    },
                                    join({"a:paused", "c:paused"}, oneFrameOfAC)}),
    [](const ::testing::TestParamInfo<LifecycleCase>& info) { return info.param.name; });

TEST_F(Lifecycle, HandlesReadEmptyOnceTheirTargetIsDestroyed) {
    ASSERT_TRUE(world().loadSceneNow("First"));
    Handle<SceneObject> a(&object("A"));
    // C is never destroyed by name. Its handle must empty because destroying A takes the whole
    // subtree along.
    Handle<Probe> c(object("A/C").getComponent<Probe>());
    world().destroy(object("A"));
    EXPECT_TRUE(a && c) << "destruction waits for the end of the frame";
    world().step();
    EXPECT_FALSE(a);
    EXPECT_FALSE(c);
    EXPECT_EQ(world().findObject("A"), nullptr);
}

TEST_F(Lifecycle, UnknownSceneNameLogsAnErrorAndChangesNothing) {
    ASSERT_TRUE(world().loadSceneNow("First"));
    world().loadScene("Nowhere");
    world().loadScene(7);
    // A load takes effect at the end of a frame, so a wrongly accepted request would show only
    // after this step.
    world().step();
    EXPECT_EQ(world().activeScene().name, "First");
    EXPECT_TRUE(tw->world.logHub().contains("cannot load scene \"Nowhere\": it is not in the scene list"));
    EXPECT_TRUE(tw->world.logHub().contains("cannot load scene 7"));
}

TEST_F(Lifecycle, LoadByAliasOrIndexOpensTheSameScene) {
    for (auto load : std::vector<std::function<void()>>{[&] { world().loadScene("Other"); },
                                                        [&] { world().loadScene(1); }}) {
        // Puts the world back on the first scene for both rounds, at once and without a frame, so
        // the second round does not start where the first one ended.
        ASSERT_TRUE(world().loadSceneNow("First"));
        load();
        EXPECT_EQ(world().activeScene().name, "First") << "applied at the end of the frame";
        world().step();
        EXPECT_EQ(world().activeScene().name, "Second");
        EXPECT_EQ(world().activeScene().index, 1);
        EXPECT_NE(world().findObject("S"), nullptr);
    }
}

TEST_F(Lifecycle, FindObjectSeesOnlyActiveObjects) {
    ASSERT_TRUE(world().loadSceneNow("First"));
    EXPECT_NE(world().findObject("A"), nullptr);
    EXPECT_NE(world().findObject("A/C"), nullptr);
    EXPECT_EQ(world().findObject("B"), nullptr);
    // The probes b and d are passed over because their objects are inactive. Once A is hidden too
    // the answer is e, whose probe is disabled: the object's state counts here, not the
    // component's.
    EXPECT_EQ(findFirst<Probe>(world())->label, "a");
    object("A").setActive(false);
    EXPECT_EQ(findFirst<Probe>(world())->label, "e");
}

} // namespace
} // namespace patrol::test

namespace patrol::test {
namespace {

// The frame loop visits only the components whose type overrides a per-frame hook.
TEST(FrameHooks, TypesKnowWhichPerFrameHooksTheyOverride) {
    TestWorld tw;
    const ComponentRegistry& registry = tw.world.registry();
    // A type name, then whether it overrides the frame update and the late frame update.
    const std::vector<std::tuple<const char*, bool, bool>> cases = {
        {"Label", false, false},
        {"ObjectRotation", true, false},
        {"Animationtexture", false, true},
    };
    for (const auto& [name, frame, late] : cases) {
        SCOPED_TRACE(name);
        const ComponentType* type = registry.find(name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->hasFrameUpdate(), frame);
        EXPECT_EQ(type->hasLateFrameUpdate(), late);
    }
    // This test does not add Probe to the registry, so its type is asked directly.
    EXPECT_TRUE(Probe::componentType().hasFrameUpdate());
    EXPECT_TRUE(Probe::componentType().hasLateFrameUpdate());
}

} // namespace
} // namespace patrol::test

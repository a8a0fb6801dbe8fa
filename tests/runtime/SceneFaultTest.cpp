/*
 * Checks that bad references in scene data are logged as faults and skipped, and that a single
 * instance has one holder at a time. MarkerUser reads its fields through the checked accessors at,
 * ref and element, which give null when there is nothing to use; the tests then count or search
 * the captured log lines. Controller claims a static slot as it is created, and its test follows
 * that slot through loads and a destruction.
 */
#include "platform/object/Component.h"
#include "platform/object/SingleInstance.h"
#include "platform/object/TypeBuilder.h"
#include "support/TestWorld.h"

namespace patrol::test {
namespace {

// Hides the marker at a position and follows a reference, through the checked accessors.
class MarkerUser : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<MarkerUser>("MarkerUser")
                                              .field("markers", &MarkerUser::markers)
                                              .field("target", &MarkerUser::target)
                                              .field("speeds", &MarkerUser::speeds)
                                              .build();
        return type;
    }
    std::vector<Handle<SceneObject>> markers;
    Handle<SceneObject> target;
    std::vector<float> speeds;

    // Returns whether a marker was there to hide. A null from at covers both a position outside
    // the list and an element whose object is gone.
    bool hide(int position) {
        SceneObject* marker = at(markers, position);
        if (marker) marker->setActive(false);
        return marker != nullptr;
    }
    bool hideTarget() {
        SceneObject* found = ref(target);
        if (found) found->setActive(false);
        return found != nullptr;
    }
    // Speeds are plain numbers, so the result is a pointer: null tells a missing position apart
    // from a stored value.
    const float* speed(int position) const { return element(speeds, position); }
};

// Claims its class's single instance when created.
class Controller : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<Controller>("Controller").build();
        return type;
    }
    // One slot for the whole process, shared by all worlds, not one for each world.
    static inline SingleInstance<Controller> instance;

protected:
    void onCreated() override { instance.claim(*this); }
};

class SceneFaults : public ::testing::Test {
protected:
    void SetUp() override {
        tw.world.components().add<MarkerUser>();
        tw.world.components().add<Controller>();
        load();
    }
    // Loading again replaces the old scene and its components, so user has to be fetched anew each
    // time.
    void load() {
        tw.load({{"objects",
                  {{{"name", "User"},
                    {"components",
                     {{{"type", "MarkerUser"},
                       {"markers", {"M0", "M1"}},
                       {"target", nullptr},
                       {"speeds", {2.5}}}}}},
                   {{"name", "M0"}},
                   {{"name", "M1"}}}}});
        user = tw.object("User").getComponent<MarkerUser>();
    }
    int faultLines() const {
        int count = 0;
        for (const auto& line : tw.world.logHub().captured())
            count += line.text.starts_with("scene data fault: ");
        return count;
    }

    TestWorld tw;
    MarkerUser* user = nullptr;
};

TEST_F(SceneFaults, MissingPositionIsReportedOncePerSiteAndLoadAndTheStepSkipped) {
    EXPECT_TRUE(user->hide(1));
    EXPECT_FALSE(user->hide(5));
    EXPECT_FALSE(user->hide(5));
    EXPECT_FALSE(user->hide(-1));
    // Three failed calls give two lines: markers[5] is reported once for its two calls, and
    // markers[-1] counts as a site of its own.
    EXPECT_EQ(faultLines(), 2);
    EXPECT_TRUE(tw.world.logHub().contains(
        "scene data fault: MarkerUser on \"User\": markers[5] is missing or empty; the step was skipped"));
    load();
    EXPECT_FALSE(user->hide(5));
    EXPECT_EQ(faultLines(), 3) << "a new load reports the site again";
}

TEST_F(SceneFaults, DestroyedElementAndEmptyReferenceAreFaultsNotCrashes) {
    tw.world.destroy(tw.object("M0"));
    // The destruction takes effect in this step; until then markers[0] would still find M0.
    tw.world.step();
    EXPECT_FALSE(user->hide(0));
    EXPECT_FALSE(user->hideTarget());
    EXPECT_EQ(user->speed(3), nullptr);
    // ASSERT stops the test here on null, before the next line reads through the pointer.
    ASSERT_NE(user->speed(0), nullptr);
    EXPECT_EQ(*user->speed(0), 2.5f);
    EXPECT_TRUE(tw.world.logHub().contains("MarkerUser on \"User\": markers[0] is missing or empty"));
    EXPECT_TRUE(tw.world.logHub().contains("MarkerUser on \"User\": target is empty"));
    EXPECT_TRUE(tw.world.logHub().contains("MarkerUser on \"User\": speeds[3] is missing or empty"));
}

TEST(SingleInstance, FirstLiveComponentKeepsItUntilItsSceneIsUnloaded) {
    TestWorld tw;
    tw.world.components().add<Controller>();
    const nlohmann::json two = {{"objects",
                                 {{{"name", "First"}, {"components", {{{"type", "Controller"}}}}},
                                  {{"name", "Second"}, {"components", {{{"type", "Controller"}}}}}}}};
    tw.load(two);
    Controller* first = tw.object("First").getComponent<Controller>();
    // Objects are created in file order, so First claims the slot and Second's later claim does
    // not displace it.
    EXPECT_EQ(Controller::instance.get(), first);
    tw.world.keepAcrossLoads(tw.object("First"));
    // This load creates two more Controllers, and both claim while the survivor still holds the
    // slot.
    tw.load(two);
    EXPECT_EQ(Controller::instance.get(), first) << "a surviving holder keeps it";
    tw.world.destroy(tw.object("First"));
    tw.world.step();
    // The slot stays empty although other Controllers are alive: a claim that failed earlier is
    // not taken up later. Only the next load, which creates new components, fills it again.
    EXPECT_EQ(Controller::instance.get(), nullptr);
    tw.load(two);
    EXPECT_EQ(Controller::instance.get(), tw.object("First").getComponent<Controller>());
}

} // namespace
} // namespace patrol::test

#include "Probe.h"
#include "support/TestWorld.h"

namespace patrol::test {
namespace {

nlohmann::json scene(int probesOnFirst) {
    nlohmann::json probes = nlohmann::json::array();
    for (int i = 0; i < probesOnFirst; ++i)
        probes.push_back({{"type", "Probe"}});
    return {{"objects", {{{"name", "First"}, {"components", probes}}, {{"name", "Second"}}}}};
}

Id idOf(TestWorld& tw, std::string_view path) {
    return tw.object(path).id();
}

TEST(Identity, ObjectsAreNamedTheSameWayEveryRunWhateverTheyCarry) {
    TestWorld bare, loaded;
    for (TestWorld* tw : {&bare, &loaded})
        tw->world.components().add<Probe>();
    bare.load(scene(0));
    loaded.load(scene(5));
    EXPECT_EQ(idOf(bare, "Second"), idOf(loaded, "Second"));
    EXPECT_NE(idOf(bare, "First"), idOf(bare, "Second"));
}

TEST(Identity, ASlotGivenAgainNeverAnswersToAnOldHandle) {
    TestWorld tw;
    tw.load(scene(0));
    Handle<SceneObject> first(&tw.object("First"));
    const Id old = first.id();
    // The destruction is applied by the step; only then is the slot free for createObject to take.
    tw.world.destroy(tw.object("First"));
    tw.world.step();
    SceneObject& next = tw.world.createObject("Next");
    EXPECT_EQ(next.id().index, old.index) << "the freed slot is taken again";
    EXPECT_NE(next.id(), old);
    EXPECT_EQ(first.get(), nullptr);
}

TEST(Identity, AHandleThatOutlivesItsWorldReadsEmpty) {
    Handle<SceneObject> kept;
    {
        TestWorld tw;
        tw.world.components().add<Probe>();
        tw.load(scene(2));
        kept = &tw.object("First");
        ASSERT_TRUE(kept);
    }
    // The next world of this thread takes the same tables for the same uses, so its "First" has the
    // very id the handle keeps; only the ended term tells the two apart.
    TestWorld next;
    next.world.components().add<Probe>();
    next.load(scene(2));
    EXPECT_EQ(idOf(next, "First"), kept.id());
    EXPECT_EQ(kept.get(), nullptr);
}

} // namespace
} // namespace patrol::test

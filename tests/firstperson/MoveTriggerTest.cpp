/*
 * Checks that a MoveTrigger sends its listed NPCs to a destination when the officer enters, and
 * only once. The fixture loads two triggers that share Partner, and enter() reports an entry to
 * the world directly and steps it, so nobody has to walk there.
 */
#include "NpcScene.h"
#include "platform/components/AudioSource.h"

namespace patrol::test {
namespace {

nlohmann::json moveTrigger(const std::string& name, bool run, nlohmann::json npcs) {
    return thing(name, {0, 0, 20},
                 {boxCollider({4, 2, 4}, true),
                  {{"type", "MoveTrigger"},
                   {"npcs", std::move(npcs)},
                   {"destination", "Gate"},
                   {"run", run},
                   {"voiceClips", {{{"name", "OverHere"}, {"length", 1.0}}}}}});
}

class MoveTriggers : public NpcScene {
protected:
    void SetUp() override {
        load({npc("Partner", {0, 0, 0}, 1, {{{"type", "AudioSource"}}}), npc("Guard", {3, 0, 0}, 2),
              thing("Gate", {10, 0, 30}, nlohmann::json::array()), officer({0, 0, 10}),
              moveTrigger("First", true, {"Partner", "Guard"}), moveTrigger("Second", false, {"Partner"})});
        // Only Partner gets a voice source; Guard has none and must still receive its order.
        npcAt("Partner").vocalFx = object("Partner").getComponent<AudioSource>();
    }
    void enter(const char* trigger, const char* who) {
        tw.world.enterTrigger(object(trigger), object(who));
        tw.world.step();
    }
};

TEST_F(MoveTriggers, TheOfficerSendsEachListedNpcOnceWithAVoiceLine) {
    enter("First", "Officer");
    ASSERT_EQ(npcAt("Partner").orders.size(), 1u);
    EXPECT_EQ(npcAt("Partner").orders[0].position, glm::vec3(10, 0, 30));
    EXPECT_TRUE(npcAt("Partner").orders[0].run);
    EXPECT_TRUE(npcAt("Partner").followed);
    ASSERT_EQ(npcAt("Guard").orders.size(), 1u);
    const auto& lines = object("Partner").getComponent<AudioSource>()->oneShots();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].clip, "OverHere");

    enter("First", "Officer");
    // Second is a fresh trigger that has not fired, so the unchanged count shows that being sent
    // is remembered per NPC and not just per trigger.
    enter("Second", "Officer"); // already sent by the first
    EXPECT_EQ(npcAt("Partner").orders.size(), 1u);
    EXPECT_EQ(npcAt("Guard").orders.size(), 1u);
}

TEST_F(MoveTriggers, AnyoneElseWalkingInSendsNobody) {
    // Guard is on this trigger's own list, yet its entry sends neither Partner nor itself on.
    enter("First", "Guard");
    EXPECT_TRUE(npcAt("Partner").orders.empty());
    EXPECT_FALSE(npcAt("Partner").followed);
}

} // namespace
} // namespace patrol::test

/*
 * Checks how an NPC moves its body: the animation state and step interval that follow from a
 * speed, the turn towards a point, the model's yaw and the footstep sounds. The tests that call
 * SetSpeed, TravelToPoint or RotateTowards themselves first stop the AI's own sequences, so that
 * only the call under test writes the fields they read. The last two leave the AI running and put
 * the guard 8 m off its post, which makes it walk back. Durations are compared within one and a
 * half frames, since the world moves in steps of 1/60 s.
 */
#include "NpcYard.h"

#include <cmath>

namespace patrol::test {
namespace {

// The inputs of one SetSpeed call and what it must leave behind. attackTimeFromNow is added to the
// clock, so 1 puts attackTime a second ahead and -1 puts it in the past. A stepInterval of -1
// means that no steps are taken.
struct SpeedCase {
    const char* name;
    float speed;
    bool hasPath;
    bool attackFinished;
    float attackTimeFromNow;
    int animState;      // the state afterwards; it was 3 before
    float stepInterval; // walking 0.5, running 0.25
};
void PrintTo(const SpeedCase& c, std::ostream* out) {
    *out << c.name;
}

class SpeedRows : public NpcYard, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedRows, SetTheAnimationStateAndTheStepInterval) {
    const SpeedCase& c = GetParam();
    open({npc("Guard", {0, 0, 0}, {{"walkStepTime", 0.5}, {"runStepTime", 0.25}})});
    AI& guard = ai("Guard");
    guard.stopAllSequences();
    // SetSpeed answers differently without a path (6.0 gives state 2 with one and 0 without), so
    // the row stops here if one frame has not produced it.
    if (c.hasPath) {
        on<NavMeshAgent>("Guard").setDestination({10, 0, 10});
        frames(1);
        ASSERT_TRUE(on<NavMeshAgent>("Guard").hasPath());
    }
    guard.attackFinished = c.attackFinished;
    guard.attackTime = now() + c.attackTimeFromNow;
    // Starting from 3 shows both outcomes: a row that expects 0, 1 or 2 proves a write, and a row
    // that expects 3 proves that the attack state survives.
    on<Animator>("Guard/Model").setInteger("AnimState", 3);
    guard.SetSpeed(c.speed);
    EXPECT_EQ(animState("Guard"), c.animState);
    EXPECT_FLOAT_EQ(guard.stepInterval, c.stepInterval);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SpeedRows,
    ::testing::Values(SpeedCase{"RunningOnAPath", 6.0f, true, true, -1, 2, 0.25f},
                      SpeedCase{"WalkingOnAPath", 0.5f, true, true, -1, 1, 0.5f},
                      SpeedCase{"StandingOnAPath", 0.0f, true, true, -1, 0, -1.0f},
                      SpeedCase{"RunningWithoutAPathYet", 6.0f, false, true, -1, 0, -1.0f},
                      SpeedCase{"WithinTwoSecondsOfAShot", 6.0f, false, true, 1, 3, -1.0f},
                      SpeedCase{"DuringAnAttackCycle", 0.0f, true, false, -1, 3, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NpcYard, ATravelOrderDuringAnAttackCycleLeavesTheAgentAsItWas) {
    open({npc("Guard", {0, 0, 0})});
    AI& guard = ai("Guard");
    guard.stopAllSequences();
    NavMeshAgent& legs = on<NavMeshAgent>("Guard");
    // The agent starts stopped at speed 0 while speedAmt asks for 6, so an order that got through
    // would show in these fields.
    legs.isStopped = true;
    legs.speed = 0.0f;
    guard.attackFinished = false;
    guard.speedAmt = 6.0f;
    guard.TravelToPoint({10, 0, 10});
    EXPECT_TRUE(legs.isStopped);
    EXPECT_FLOAT_EQ(legs.speed, 0.0f);
    // Having no destination is fine, and so is an older one; only a destination within a metre of
    // the ordered point means the order was taken.
    EXPECT_FALSE(legs.destination() && levelDistance(*legs.destination(), {10, 0, 10}) < 1.0f);
}

// Yaw in degrees from -180 to 180, 0 along +z and 90 along +x, the same sense as the yaw that
// npc() takes.
float yawOf(const SceneObject& object) {
    const glm::vec3 ahead = object.forward();
    return glm::degrees(std::atan2(ahead.x, ahead.z));
}

struct TurnCase {
    const char* name;
    glm::vec3 point;
    float speed;
    bool cancel;
    float endsAfter; // s
    bool turns;
};
void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << c.name;
}

class Turning : public NpcYard, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turning, EndsAfterItsTimeOnACancelOrAtOnceOnAZeroOffset) {
    const TurnCase& c = GetParam();
    open({npc("Guard", {0, 0, 0})});
    AI& guard = ai("Guard");
    guard.stopAllSequences();
    const float before = yawOf(object("Guard"));
    guard.startSequence("RotateTowards", guard.RotateTowards(c.point, c.speed, 2.0f, false));
    const float began = now();
    if (c.cancel) {
        frames(10);
        guard.cancelRotate = true;
    }
    // stepUntil steps before it asks, so even a turn that ended at once measures one frame, 0.017
    // s, which is inside the 0.025 s allowed below.
    ASSERT_TRUE(stepUntil(3.0, [&] { return !guard.turning; }) || !guard.turning);
    EXPECT_NEAR(now() - began, c.endsAfter, 1.5f / 60.0f);
    EXPECT_FALSE(guard.cancelRotate);
    // The comparison is exact on purpose: a turn that ends at once must not touch the rotation at
    // all.
    EXPECT_EQ(yawOf(object("Guard")) != before, c.turns);
    EXPECT_EQ(guard.runningSequences(), 0u);
}

// At speed 0.05 the guard is still short of the point after 2 s, so the time limit ends the turn.
// A cancel set after 10 frames is obeyed on the next one, hence 11/60 s. The last two points share
// the guard's z or x, and there the turn is expected to end without changing the yaw.
INSTANTIATE_TEST_SUITE_P(
    Turns, Turning,
    ::testing::Values(TurnCase{"TwoSecondsNotYetFacing", {10, 0, -10}, 0.05f, false, 2.0f, true},
                      TurnCase{"CancelledOnTheNextFrame", {10, 0, -10}, 0.05f, true, 11.0f / 60, true},
                      TurnCase{"DueEastIsAZeroOffset", {10, 0, 0}, 10.0f, false, 0.0f, false},
                      TurnCase{"DueSouthToo", {0, 0, -10}, 10.0f, false, 0.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NpcYard, ATurnFacesThePointAndKeepsUpright) {
    open({npc("Guard", {0, 0, 0})});
    AI& guard = ai("Guard");
    guard.stopAllSequences();
    // atan2(10, -10) is 135 degrees. The point lies 3 m up, which must not tip the guard, so its
    // up vector is checked too.
    guard.startSequence("RotateTowards", guard.RotateTowards({10, 3, -10}, 10.0f, 2.0f, false));
    advance(2.1);
    EXPECT_NEAR(yawOf(object("Guard")), 135.0f, 1.0f);
    EXPECT_NEAR(object("Guard").up().y, 1.0f, 1e-5f);
}

TEST_F(NpcYard, TheModelTurnsToItsMovingYawHalfASecondAfterTheNpcSetsOff) {
    open({npc("Guard", {0, 0, 0}, {{"idleYaw", 0.0}, {"movingYaw", 90.0}})});
    AI& guard = ai("Guard");
    SceneObject& model = object("Guard/Model");
    advance(1.0);
    EXPECT_NEAR(guard.yawAmt, 0.0f, 1e-4f);
    object("Guard").setPosition({8, 0, 0});
    // A positive step interval marks the moment it sets off, and the half second is counted from
    // there, not from the push.
    ASSERT_TRUE(stepUntil(1.0, [&] { return guard.stepInterval > 0.0f; }));
    const float setOff = now();
    ASSERT_TRUE(stepUntil(1.0, [&] { return guard.yawAmt == 90.0f; }));
    EXPECT_NEAR(now() - setOff, 0.5f, 1.5f / 60.0f);
    // The guard itself turns as it walks home, so the model's direction is brought into the
    // guard's own frame before its yaw is measured.
    const glm::vec3 modelAhead = glm::inverse(object("Guard").rotation()) * model.forward();
    EXPECT_NEAR(glm::degrees(std::atan2(modelAhead.x, modelAhead.z)), 90.0f, 0.1f);
}

TEST_F(NpcYard, FootstepsSoundWhileItMovesAndNeverWhileItStands) {
    open(
        {npc("Guard", {0, 0, 0},
             {{"walkStepTime", 0.5},
              {"footSteps", {{{"name", "StepA"}, {"length", 0.2}}, {{"name", "StepB"}, {"length", 0.2}}}}})});
    AudioSource& steps = *ai("Guard").footstepsFx.get();
    advance(3.0);
    EXPECT_EQ(steps.oneShotsBegun(), 0u);
    object("Guard").setPosition({8, 0, 0});
    // At a walking speed of 1 it covers about 4 m of the 8 in this time and is still outside its
    // 2.5 m radius, so the steps do not stop early. Steps 0.5 s apart allow about eight, and six
    // leaves room for setting off.
    const std::vector<AudioSource::OneShot> footfalls = heard(steps, 4.0);
    ASSERT_GE(footfalls.size(), 6u);
    for (std::size_t i = 1; i < footfalls.size(); ++i)
        EXPECT_NEAR(footfalls[i].at - footfalls[i - 1].at, 0.5, 1.5 / 60) << i;
    EXPECT_LE(steps.oneShots().size(), 1u) << "a step of 0.2 s has played before the next";
    EXPECT_FLOAT_EQ(steps.volume, 0.5f);
}

} // namespace
} // namespace patrol::test

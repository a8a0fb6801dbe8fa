/*
 * Tests the timed sequences of a component, which are C++ coroutines that wait in game time, and
 * its delayed calls by operation name. A Sequencer component supplies small coroutines that note
 * the frame number at each step, and the tests compare those notes after stepping the world.
 * Frames run at 60 per second, so a wait of 0.5 s begun in frame 1 is due in frame 31. Further
 * tests count running and waiting sequences, and follow a shared pointer to see when a coroutine's
 * locals are released. One test looks at the memory blocks that sequences reuse.
 */
#include "platform/object/Component.h"
#include "platform/object/SequenceMemory.h"
#include "platform/object/TypeBuilder.h"
#include "support/TestWorld.h"

#include <memory>

namespace patrol::test {
namespace {

// Runs timed sequences on demand and notes "frame N: what" for each step.
class Sequencer : public Component {
public:
    // The type is built once, on the first call. Ping is registered under its name because invoke
    // finds an operation by string.
    static const ComponentType& componentType() {
        static const ComponentType type =
            TypeBuilder<Sequencer>("Sequencer").operation("Ping", &Sequencer::Ping).build();
        return type;
    }

    std::vector<std::string> notes;
    bool startInFirstUpdate = false;

    // The count is 0 until the first step, so notes made straight after loading read "frame 0".
    void note(const std::string& what) {
        notes.push_back("frame " + std::to_string(time().frameCount) + ": " + what);
    }
    void Ping() { note("Ping"); }

    // The text is taken by value because a coroutine keeps its parameters across waits, where a
    // reference could outlive its string. Calling this only creates the sequence: the body, with
    // its "begin" note, runs once startSequence takes it.
    Sequence waitThenNote(double seconds, std::string what) {
        note("begin " + what);
        co_await waitSeconds(seconds);
        note(what);
    }
    Sequence outer(double innerWait) {
        note("outer begin");
        co_await waitThenNote(innerWait, "inner");
        note("outer after");
    }
    // Awaits itself one level deeper until depth 0 and never waits for time, so nested(3) makes
    // four coroutines that all finish in the call that starts the first.
    Sequence nested(int depth) {
        if (depth > 0) co_await nested(depth - 1);
    }
    Sequence outerOfImmediate() {
        note("before");
        co_await nested(3);
        note("after");
    }
    // The parameter is a second owner of the resource for as long as the coroutine exists. The
    // caller can therefore tell from use_count whether the coroutine has been destroyed.
    Sequence holding(std::shared_ptr<int> resource) {
        co_await waitSeconds(100);
        note("held " + std::to_string(*resource));
    }
    Sequence stopsItself() {
        note("a");
        stopSequence("self");
        note("b");
        co_await waitFrame();
        note("never");
    }
    // The started sequence runs inside startSequence, so it stops "starter" while "starter" itself
    // is still in the middle of this function.
    Sequence startsOneThatStopsIt() {
        note("a");
        startSequence(stops("starter"));
        note("b");
        co_await waitFrame();
        note("never");
    }
    // The co_return is what makes this function a coroutine, as nothing else in it awaits.
    Sequence stops(std::string name) {
        stopSequence(name);
        note("stopped " + name);
        co_return;
    }
    Sequence deactivatesItsObject() {
        object().setActive(false);
        note("after deactivate");
        co_await waitFrame();
        note("never");
    }
    Sequence waitThenStop(double seconds, std::string other) {
        co_await waitSeconds(seconds);
        note("stop " + other);
        stopSequence(other);
    }
    // Holds `resource` until it ends, and then stops the sequences named `other`.
    Sequence stopsOnItsEnd(std::shared_ptr<int> resource, std::string other) {
        // Its destructor runs when the coroutine's locals are destroyed, whether the sequence
        // finishes or is stopped while waiting. In the second case the stop call happens inside
        // another stop.
        struct StopOther {
            Sequencer& self;
            std::string other;
            ~StopOther() { self.stopSequence(other); }
        } const stopOther{*this, std::move(other)};
        co_await holding(std::move(resource));
    }
    // Has no end of its own; it goes on until something stops it.
    Sequence ticking(double period) {
        for (;;) {
            co_await waitSeconds(period);
            note("tick");
        }
    }

protected:
    void onFrameUpdate() override {
        // The exchange reads the flag and clears it in one step, so later updates do not start the
        // sequence again.
        if (std::exchange(startInFirstUpdate, false)) startSequence(waitThenNote(0.5, "wait"));
    }
};

class Sequences : public ::testing::Test {
protected:
    // Sequencer is registered before the load because the scene data names it. No frame is
    // stepped, so the tests begin at frame 0. The pointer is borrowed from the world and holds
    // until S is destroyed.
    void SetUp() override {
        tw.world.components().add<Sequencer>();
        tw.load({{"objects", {{{"name", "S"}, {"components", {{{"type", "Sequencer"}}}}}}}});
        sequencer = tw.object("S").getComponent<Sequencer>();
    }
    std::vector<std::string>& notes() { return sequencer->notes; }

    TestWorld tw;
    Sequencer* sequencer = nullptr;
};

TEST_F(Sequences, StartedInAFrameUpdateRunsToItsFirstWaitThereAndResumesThirtyFramesLaterAt60Fps) {
    sequencer->startInFirstUpdate = true;
    tw.world.step();
    EXPECT_EQ(notes(), (std::vector<std::string>{"frame 1: begin wait"}));
    // Reaches frame 30, one short of the deadline: 0.5 s is 30 frames and the wait began in frame
    // 1.
    tw.world.stepFrames(29);
    EXPECT_EQ(notes().size(), 1u) << "not before 0.5 s";
    tw.world.step();
    EXPECT_EQ(notes().back(), "frame 31: wait");
}

TEST_F(Sequences, TimeScaleZeroFreezesWaitsUntilTimeRunsAgain) {
    tw.world.step();
    sequencer->startSequence(sequencer->waitThenNote(0.5, "wait"));
    tw.world.setTimeScale(0);
    // Two seconds are 120 frames that count up while the wait stands still. The wait still needs
    // its full 30 frames afterwards, so it ends in frame 1 + 120 + 30 = 151.
    tw.world.advance(2.0);
    EXPECT_EQ(notes().size(), 1u);
    tw.world.setTimeScale(1);
    tw.world.stepFrames(29);
    EXPECT_EQ(notes().size(), 1u);
    tw.world.step();
    EXPECT_EQ(notes().back(), "frame 151: wait");
}

TEST_F(Sequences, EachWayOfStoppingEndsTheSequenceAndReleasesItsLocalsAtOnce) {
    const std::vector<std::pair<const char*, std::function<void(Sequencer&)>>> ways = {
        {"by name", [](Sequencer& s) { s.stopSequence("hold"); }},
        {"all", [](Sequencer& s) { s.stopAllSequences(); }},
        {"deactivation", [](Sequencer& s) { s.object().setActive(false); }},
        {"disabled component keeps it", nullptr},
    };
    for (const auto& [way, stop] : ways) {
        SCOPED_TRACE(way);
        // Undoes the round that deactivates the object; a sequence cannot be started on an
        // inactive one.
        tw.object("S").setActive(true);
        auto resource = std::make_shared<int>(7);
        sequencer->startSequence("hold", sequencer->holding(resource));
        // One owner is this test's variable and the other is the parameter held by the waiting
        // coroutine.
        EXPECT_EQ(resource.use_count(), 2);
        if (stop) {
            stop(*sequencer);
            EXPECT_EQ(resource.use_count(), 1);
            EXPECT_EQ(sequencer->runningSequences(), 0u);
        } else {
            // Disabling the component (not its object) lets its sequences run on.
            sequencer->setEnabled(false);
            EXPECT_EQ(sequencer->runningSequences(), 1u);
            sequencer->setEnabled(true);
            sequencer->stopAllSequences();
        }
    }
    // Passes the 100 s that the stopped sequences were waiting for. A "held" note now would mean
    // that one of them was resumed after its stop.
    tw.world.advance(101);
    EXPECT_TRUE(notes().empty());
}

// Ending a sequence runs the destructors of its locals, which may stop others of the component: a
// stop under way takes each of its sequences in turn and never one that has gone meanwhile.
TEST_F(Sequences, AStopWhoseEndingStopsAnotherEndsBothOnce) {
    const std::vector<std::pair<const char*, std::function<void(Sequencer&)>>> ways = {
        {"all", [](Sequencer& s) { s.stopAllSequences(); }},
        {"by name", [](Sequencer& s) { s.stopSequence("pair"); }},
    };
    for (const auto& [way, stop] : ways) {
        SCOPED_TRACE(way);
        auto first = std::make_shared<int>(1), second = std::make_shared<int>(2);
        // Ending this sequence stops "pair" from its destructor, and the sequence started next has
        // that name too. The outer stop must cope with the second one being gone already.
        sequencer->startSequence("pair", sequencer->stopsOnItsEnd(first, "pair"));
        sequencer->startSequence("pair", sequencer->holding(second));
        stop(*sequencer);
        EXPECT_EQ(first.use_count(), 1);
        EXPECT_EQ(second.use_count(), 1);
        EXPECT_EQ(sequencer->runningSequences(), 0u);
    }
}

// What ended sequences give back is what the next ones of about their size take, so a game that
// keeps starting short sequences stops allocating.
TEST(SequenceMemory, ABlockGivenBackIsTakenByTheNextOfItsSize) {
    void* frame = sequenceMemory::take(150);
    sequenceMemory::give(frame, 150);
    // A request of 140 gets the block given back as 150, so nearby sizes share a stock. That is
    // also why this block may be returned as 150 at the end.
    void* again = sequenceMemory::take(140);
    EXPECT_EQ(again, frame);
    void* another = sequenceMemory::take(150);
    EXPECT_NE(another, frame) << "a block in use is never handed out twice";
    void* larger = sequenceMemory::take(400);
    sequenceMemory::give(larger, 400);
    // Both 150-sized blocks are in use here and only the 400-sized one is free, so a single common
    // stock would hand that one out.
    void* third = sequenceMemory::take(150);
    EXPECT_NE(third, larger) << "blocks are kept by size";
    for (void* block : {again, another, third})
        sequenceMemory::give(block, 150);
}

TEST_F(Sequences, NestedWaitResumesTheOuterInTheFrameAfterTheInnerEnds) {
    tw.world.step();
    sequencer->startSequence(sequencer->outer(0.5));
    // Ends in frame 32. The inner wait is over in frame 31 and the outer sequence continues one
    // frame later.
    tw.world.stepFrames(31);
    EXPECT_EQ(notes(), (std::vector<std::string>{"frame 1: outer begin", "frame 1: begin inner",
                                                 "frame 31: inner", "frame 32: outer after"}));
}

TEST_F(Sequences, InnerSequenceThatNeverWaitsHandsBackAtOnce) {
    sequencer->startSequence(sequencer->outerOfImmediate());
    EXPECT_EQ(notes(), (std::vector<std::string>{"frame 0: before", "frame 0: after"}));
    EXPECT_EQ(sequencer->runningSequences(), 0u);
}

TEST_F(Sequences, HundredThousandNestedSequencesFinishingAtOnceKeepTheStackFlat) {
    // If awaiting an inner sequence, or returning from it, were an ordinary nested call, 100,000
    // levels would need as many stack frames at once.
    sequencer->startSequence(sequencer->nested(100'000));
    EXPECT_EQ(sequencer->runningSequences(), 0u);
}

TEST_F(Sequences, SequenceStoppingItselfRunsOnToItsNextWaitThenEnds) {
    sequencer->startSequence("self", sequencer->stopsItself());
    tw.world.stepFrames(3);
    // "b" is noted because a running coroutine carries on after its own stop; it ends on reaching
    // waitFrame, so "never" is not noted.
    EXPECT_EQ(notes(), (std::vector<std::string>{"frame 0: a", "frame 0: b"}));
    EXPECT_EQ(sequencer->runningSequences(), 0u);
}

TEST_F(Sequences, SequenceStoppedByOneItStartedRunsOnToItsNextWaitThenEnds) {
    sequencer->startSequence("starter", sequencer->startsOneThatStopsIt());
    tw.world.stepFrames(3);
    EXPECT_EQ(notes(), (std::vector<std::string>{"frame 0: a", "frame 0: stopped starter", "frame 0: b"}));
    EXPECT_EQ(sequencer->runningSequences(), 0u);
    // Nothing may stay behind in the waiting list for a sequence that ended at its wait.
    EXPECT_EQ(tw.world.sequences().waitingCount(), 0u);
}

TEST_F(Sequences, SequenceDeactivatingItsOwnObjectEndsAtItsNextWait) {
    sequencer->startSequence(sequencer->deactivatesItsObject());
    // The object is active again before the first frame, so the missing "never" shows that
    // deactivation ended the sequence and did not just suspend it.
    tw.object("S").setActive(true);
    tw.world.stepFrames(3);
    EXPECT_EQ(notes(), (std::vector<std::string>{"frame 0: after deactivate"}));
}

TEST_F(Sequences, StartOnAnInactiveObjectIsRefusedWithAnErrorLine) {
    tw.object("S").setActive(false);
    sequencer->startSequence("late", sequencer->waitThenNote(0.1, "x"));
    // Not even "begin x" is noted, since a refused sequence does not run at all.
    EXPECT_TRUE(notes().empty());
    EXPECT_TRUE(tw.world.logHub().contains(
        "cannot start sequence \"late\" of Sequencer on \"S\": the object is inactive"));
}

TEST_F(Sequences, LoopingWaitsKeepTheirPeriodAndResumeInTheOrderTheyBegan) {
    tw.world.step();
    sequencer->startSequence(sequencer->ticking(0.5));
    sequencer->startSequence(sequencer->waitThenNote(0.5, "once"));
    // The tick due in frame 31 begins its next wait there, so the following one falls in frame 61.
    // In frame 31 the tick comes first because its wait began first.
    tw.world.stepFrames(60);
    EXPECT_EQ(notes(), (std::vector<std::string>{"frame 1: begin once", "frame 31: tick", "frame 31: once",
                                                 "frame 61: tick"}));
}

TEST_F(Sequences, WaitsOfDifferentLengthsDueInOneFrameResumeInTheOrderTheyBegan) {
    tw.world.step();
    // The half-second waits get their queue first.
    sequencer->startSequence(sequencer->waitThenNote(0.5, "warm-up"));
    sequencer->startSequence(sequencer->waitThenNote(1.0, "second"));
    tw.world.stepFrames(30);
    // Begun in frame 31, so it is due in frame 61 together with the one-second wait begun in frame
    // 1.
    sequencer->startSequence(sequencer->waitThenNote(0.5, "half"));
    tw.world.stepFrames(29);
    // Begun in frame 60 with a wait of zero, which ends in the next frame, 61. The notes made
    // while starting are cleared below, leaving only the order of resumption.
    sequencer->startSequence(sequencer->outer(0.0));
    notes().clear();
    tw.world.step();
    EXPECT_EQ(notes(), (std::vector<std::string>{"frame 61: second", "frame 61: half", "frame 61: inner"}));
}

TEST_F(Sequences, SequenceStoppedByOneResumedBeforeItInTheSameFrameIsNotResumed) {
    // The other sequence waits as long, or a quarter second less from a quarter second later.
    for (const auto& [otherWait, framesLater] : {std::pair{0.5, 0}, std::pair{0.25, 15}}) {
        SCOPED_TRACE(otherWait);
        tw.world.step();
        sequencer->startSequence(sequencer->waitThenStop(0.5, "other"));
        tw.world.stepFrames(framesLater);
        sequencer->startSequence("other", sequencer->waitThenNote(otherWait, "other"));
        // Due 30 frames or more after the stop, so it must be the one sequence still waiting when
        // the others are counted.
        sequencer->startSequence("later", sequencer->waitThenNote(1.0, "later"));
        notes().clear();
        tw.world.stepFrames(30 - framesLater);
        // Read from the clock because the second round begins at a later frame than the first.
        const std::string frame = "frame " + std::to_string(tw.world.clock().frameCount);
        EXPECT_EQ(notes(), (std::vector<std::string>{frame + ": stop other"}));
        EXPECT_EQ(tw.world.sequences().waitingCount(), 1u) << "only the later one still waits";
        sequencer->stopAllSequences();
        tw.world.step();
    }
}

TEST_F(Sequences, WaitOfANewLengthTakingAnEmptiedQueueKeepsItsOwnDeadline) {
    tw.world.step();
    sequencer->startSequence(sequencer->waitThenNote(1.0, "first second"));
    tw.world.stepFrames(60);
    // The one-second wait is over by now. This longer wait begins first but is due in frame 61 +
    // 120 = 181, and must not hold back the shorter one due in frame 61 + 60 = 121.
    sequencer->startSequence(sequencer->waitThenNote(2.0, "two seconds"));
    sequencer->startSequence(sequencer->waitThenNote(1.0, "one second"));
    notes().clear();
    tw.world.stepFrames(120);
    EXPECT_EQ(notes(), (std::vector<std::string>{"frame 121: one second", "frame 181: two seconds"}));
}

TEST_F(Sequences, DelayedCallsRunAfterSequencesDueInTheSameFrameAndCanBeCancelled) {
    tw.world.step();
    // Asked for before the sequence starts and due in the same frame, 61, yet it runs after it:
    // the order of asking does not decide between the two kinds.
    sequencer->invoke("Ping", 1.0);
    sequencer->startSequence(sequencer->waitThenNote(1.0, "sequence"));
    sequencer->invoke("Ping", 2.0);
    tw.world.stepFrames(60);
    sequencer->cancelInvoke("Ping");
    // Runs well past frame 121, when the cancelled call would have come.
    tw.world.advance(3);
    EXPECT_EQ(notes(),
              (std::vector<std::string>{"frame 1: begin sequence", "frame 61: sequence", "frame 61: Ping"}));
}

TEST_F(Sequences, DelayedCallSurvivesDeactivationButNotDestruction) {
    sequencer->invoke("Ping", 0.5);
    tw.object("S").setActive(false);
    tw.world.advance(1);
    EXPECT_EQ(notes(), (std::vector<std::string>{"frame 30: Ping"}));
    sequencer->invoke("Ping", 0.5);
    // The pointer to the sequencer must not be used after the next frame, so the rest of the test
    // asks the world for its pending calls.
    tw.world.destroy(tw.object("S"));
    tw.world.advance(1);
    EXPECT_EQ(tw.world.delayedCalls().pendingCount(), 0u);
}

TEST_F(Sequences, DelayedCallOfAnUnknownOperationIsAnErrorLine) {
    sequencer->invoke("Pong", 0.5);
    // The name is checked when invoke is called, so the error is there without a single frame.
    EXPECT_TRUE(tw.world.logHub().contains("Sequencer has no operation \"Pong\" to call later"));
    EXPECT_EQ(tw.world.delayedCalls().pendingCount(), 0u);
}

} // namespace
} // namespace patrol::test

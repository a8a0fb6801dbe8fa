#include "Probe.h"
#include "platform/object/TypeBuilder.h"
#include "support/TestWorld.h"

namespace patrol::test {
namespace {

// Has a late frame update and no frame update, so that the probes after it stand at other
// positions in the list of late updates than in the list of frame updates.
class LateOnly : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<LateOnly>("LateOnly").build();
        return type;
    }

protected:
    void onLateFrameUpdate() override { Probe::journal().push_back("l:late"); }
};

nlohmann::json probeObject(const std::string& name, const std::string& label, bool active = true) {
    return {{"name", name}, {"active", active}, {"components", {{{"type", "Probe"}, {"label", label}}}}};
}

// Changes made inside one frame's updates: what the rest of that frame and the next one see.
struct FrameLoopCase {
    const char* name;
    std::function<void(TestWorld&)> before; // run and stepped once, then the journal is cleared
    std::function<void(TestWorld&)> act;    // what the expected journal records
    std::vector<std::string> expected;
    friend void PrintTo(const FrameLoopCase& c, std::ostream* out) { *out << c.name; }
};

Probe& probe(TestWorld& tw, std::string_view name) {
    return *tw.object(name).getComponent<Probe>();
}
// The frame in which probe `name` runs `action` in its frame update.
std::function<void(TestWorld&)> inUpdateOf(std::string name, std::function<void(TestWorld&)> action) {
    return [name, action](TestWorld& tw) {
        probe(tw, name).onNextUpdate = [&tw, action](Probe&) { action(tw); };
        tw.world.step();
    };
}

class FrameLoop : public ::testing::TestWithParam<FrameLoopCase> {};

// "Late" (LateOnly), then probes A, B, C, D, and E inactive; all started.
TEST_P(FrameLoop, RecordsHooksInOrder) {
    const FrameLoopCase& c = GetParam();
    TestWorld tw;
    tw.world.components().add<Probe>();
    tw.world.components().add<LateOnly>();
    tw.load({{"objects",
              {{{"name", "Late"}, {"components", {{{"type", "LateOnly"}}}}},
               probeObject("A", "a"),
               probeObject("B", "b"),
               probeObject("C", "c"),
               probeObject("D", "d"),
               probeObject("E", "e", false)}}});
    tw.world.step();
    if (c.before) {
        c.before(tw);
        tw.world.step();
    }
    Probe::journal().clear();
    c.act(tw);
    EXPECT_EQ(Probe::journal(), c.expected) << tw.faults();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLoop,
    ::testing::Values(FrameLoopCase{"DeactivatingALaterObjectSkipsItsUpdatesAtOnce",
                                    nullptr,
                                    inUpdateOf("B", [](TestWorld& tw) { tw.object("C").setActive(false); }),
                                    {"a:update", "b:update", "c:disabled", "d:update", "l:late", "a:late",
                                     "b:late", "d:late"}},
                      FrameLoopCase{"DisablingAnEarlierComponentSkipsItsLateUpdate",
                                    nullptr,
                                    inUpdateOf("C", [](TestWorld& tw) { probe(tw, "A").setEnabled(false); }),
                                    {"a:update", "b:update", "c:update", "a:disabled", "d:update", "l:late",
                                     "b:late", "c:late", "d:late"}},
                      FrameLoopCase{"EnablingALaterStartedComponentUpdatesItInTheSameFrame",
                                    [](TestWorld& tw) { probe(tw, "C").setEnabled(false); },
                                    inUpdateOf("B", [](TestWorld& tw) { probe(tw, "C").setEnabled(true); }),
                                    {"a:update", "b:update", "c:enabled", "c:update", "d:update", "l:late",
                                     "a:late", "b:late", "c:late", "d:late"}},
                      FrameLoopCase{
                          "ObjectShownInAnUpdateStartsAndUpdatesFromTheNextFrame",
                          nullptr,
                          [](TestWorld& tw) {
                              inUpdateOf("B", [](TestWorld& w) { w.object("E").setActive(true); })(tw);
                              tw.world.step();
                          },
                          {"a:update", "b:update", "e:created", "e:enabled", "c:update", "d:update",
                           "l:late",   "a:late",   "b:late",    "c:late",    "d:late",   "e:started",
                           "a:update", "b:update", "c:update",  "d:update",  "e:update", "l:late",
                           "a:late",   "b:late",   "c:late",    "d:late",    "e:late"}},
                      FrameLoopCase{"AfterADestructionEachComponentKeepsItsOwnPlace",
                                    [](TestWorld& tw) { tw.world.destroy(tw.object("A")); },
                                    inUpdateOf("B", [](TestWorld& tw) { probe(tw, "C").setEnabled(false); }),
                                    {"b:update", "c:disabled", "d:update", "l:late", "b:late", "d:late"}}),
    [](const ::testing::TestParamInfo<FrameLoopCase>& info) { return info.param.name; });

} // namespace
} // namespace patrol::test

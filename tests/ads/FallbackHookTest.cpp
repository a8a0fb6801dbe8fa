// The fallback list of an ad slot. This program is also run under ThreadSanitizer (scripts/test).
#include "ads/FallbackHook.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace patrol::test {
namespace {

// A callback's target with an identity of its own, as a component has in its world.
struct Target {
    explicit Target(std::vector<std::string>& calls)
        : calls(calls), table(IdentityTable::acquire()), self(table.add(this)) {}
    ~Target() { IdentityTable::release(table); }
    const Identity& identity() const { return self; }
    void destroy() { table.remove(self.id); }
    void a() { calls.push_back("a"); }
    void b() { calls.push_back("b"); }
    std::vector<std::string>& calls;
    IdentityTable& table;
    Identity self;
};

TEST(FallbackHookTest, SubscribeAppendsUnsubscribeRemovesTheMostRecentAndInvokeRunsInOrder) {
    std::vector<std::string> calls;
    Target target(calls);
    FallbackHook<Target> hook;
    const FallbackHook<Target>::Callback a{Handle<Target>(&target), &Target::a};
    const FallbackHook<Target>::Callback b{Handle<Target>(&target), &Target::b};
    hook.invoke(); // empty: nothing
    hook.subscribe(a);
    hook.subscribe(b);
    hook.subscribe(a);
    hook.unsubscribe(a); // the last a
    hook.invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    hook.unsubscribe(a);
    hook.unsubscribe(a); // absent: nothing
    calls.clear();
    hook.invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
    // A callback whose target has gone is skipped.
    target.destroy();
    calls.clear();
    hook.invoke();
    EXPECT_TRUE(calls.empty());
}

// Subscriptions from several threads at once are all kept, and a reader meanwhile only ever sees
// whole lists, each at least as long as the one before.
TEST(FallbackHookTest, ConcurrentSubscriptionsAreNotLost) {
    std::vector<std::string> calls;
    Target target(calls);
    FallbackHook<Target> hook;
    const FallbackHook<Target>::Callback a{Handle<Target>(&target), &Target::a};
    std::atomic<bool> writing{true};
    std::size_t shrank = 0, torn = 0;
    std::thread reader([&] {
        std::size_t seen = 0;
        while (writing.load()) {
            const auto list = hook.callbacks();
            if (list->size() < seen) ++shrank;
            seen = list->size();
            for (const auto& callback : *list)
                if (!(callback == a)) ++torn;
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                hook.subscribe(a);
        });
    for (std::thread& writer : writers)
        writer.join();
    writing = false;
    reader.join();
    EXPECT_EQ(hook.callbacks()->size(), 2000u);
    EXPECT_EQ(shrank, 0u);
    EXPECT_EQ(torn, 0u);
}

} // namespace
} // namespace patrol::test

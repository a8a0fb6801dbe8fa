#pragma once

#include "FrontEndScene.h"
#include "platform/services/PreferenceStore.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace patrol::test {

// The front-end scene in a world of its own, opened after the test has put its preferences in place.
class FrontEndTest : public ::testing::Test {
protected:
    // Loads the scene and runs its first frame, in which the screens start.
    void open() {
        tw.load(frontEndScene());
        tw.world.step();
    }
    PreferenceStore& store() { return tw.world.preferences(); }
    bool shown(std::string_view path) { return tw.object(path).activeInHierarchy(); }
    template <class T> T& component(std::string_view path) {
        return present(tw.object(path).getComponent<T>(),
                       "no " + T::componentType().name() + " on " + std::string(path));
    }
    void frames(std::uint64_t count) { tw.world.stepFrames(count); }

    TestWorld tw;
};

} // namespace patrol::test

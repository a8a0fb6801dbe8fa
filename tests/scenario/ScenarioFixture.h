/*
 * Gives scenario tests a booted world, a way to run script text in it, and a component whose
 * activity shows up in the log. The constructor registers that component, reads the scene list and
 * loads Menu; a test then calls run, which parses the script, executes it and leaves the printed
 * report in output. World state carries over from one run to the next, while the report starts
 * afresh once a script has parsed.
 */
#pragma once

#include "platform/object/Component.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "scenario/Scenario.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace patrol::test {

inline std::filesystem::path scenarioContent() {
    return std::filesystem::path(PATROL_SOURCE_DIR) / "tests/scenarios/content";
}

// Says on the log what reached it, so that scripts can check it with `expect log`.
class Witness : public Component {
public:
    static const ComponentType& componentType() {
        // Scripts use these names after the type, as in "call Gate Witness.Note 7".
        static const ComponentType type = TypeBuilder<Witness>("Witness")
                                              .operation("Ping", &Witness::Ping)
                                              .operation("Note", &Witness::Note)
                                              .build();
        return type;
    }
    void Ping() { say("ping"); }
    void Note(int n) { say("note " + std::to_string(n)); }

protected:
    void onTriggerEntered(SceneObject& other) override { say("trigger " + other.name()); }
    void onCollisionEntered(SceneObject& other) override { say("collision " + other.name()); }
    void onApplicationPaused(bool paused) override { say(paused ? "paused" : "resumed"); }

private:
    void say(const std::string& what) { runtime().log().info("witness " + object().name() + ": " + what); }
};

// A world over the test content, booted into its first scene, that runs scripts given inline.
struct ScenarioWorld : TestWorld {
    // settings() is static because it runs before the base it feeds is constructed.
    ScenarioWorld() : TestWorld(settings()) {
        // Registered before the first scene loads, so that scene data can name Witness as a
        // component type.
        world.components().add<Witness>();
        EXPECT_TRUE(world.readSceneList());
        EXPECT_TRUE(world.loadSceneNow("Menu")) << faults();
    }
    static WorldSettings settings() {
        WorldSettings settings;
        settings.contentDir = scenarioContent();
        return settings;
    }

    // Parses and runs `script`; a syntax error fails the test.
    Scenario::Result run(const std::string& script, const Scenario::Settings& settings = {}) {
        std::vector<std::string> errors;
        std::optional<Scenario> scenario = Scenario::parse(script, "inline", errors);
        std::string all;
        for (const std::string& error : errors)
            all += error + "\n";
        EXPECT_TRUE(scenario.has_value()) << all;
        // EXPECT_TRUE does not leave the function, so a missing scenario has to be caught here
        // before it is dereferenced.
        if (!scenario) return Scenario::Result::Failed;
        output.str({});
        return scenario->run(world, headless, output, settings);
    }

    std::ostringstream output;
};

} // namespace patrol::test

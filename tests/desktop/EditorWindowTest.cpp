#include "DesktopFixture.h"
#include "WindowRobot.h"
#include "app/CheckCommand.h"
#include "desktop/EditorMode.h"
#include "desktop/LiveCamera.h"
#include "editor/JsonText.h"
#include "editor/Picking.h"
#include "editor/TransformHandle.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Camera.h"
#include "scenario/PlaySession.h"

#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

namespace patrol::test {
namespace {

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The shipped game on a copy of its content, which the editor may save.
struct ContentCopy {
    ContentCopy() { std::filesystem::copy(defaultContentDir(), folder.path(), std::filesystem::copy_options::recursive); }
    std::filesystem::path scene() const { return folder.path() / "scenes" / "Gameplay.json"; }
    RunOptions boot(int level) const {
        RunOptions options = bootAt("Gameplay", level);
        options.contentDir = folder.path();
        options.editing = true;
        return options;
    }
    ScratchFolder folder{"patrol-editor-content"};
};

// A condition that holds once it has been asked `frames` times: display frames, which go on while
// the level waits.
RobotPlayer::Condition afterDisplayFrames(int frames) {
    auto asked = std::make_shared<int>(0);
    return [frames, asked](ShippedGame&) { return ++*asked > frames; };
}

void mouse(Uint32 type, glm::vec2 at) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = static_cast<int>(at.x);
        event.motion.y = static_cast<int>(at.y);
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<int>(at.x);
        event.button.y = static_cast<int>(at.y);
    }
    SDL_PushEvent(&event);
}

void keys(SDL_Scancode code, Uint16 mod = KMOD_NONE) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = code;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }
}

void typed(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    SDL_PushEvent(&event);
}

// The window's view of the level, as the editor draws it (the free camera is off).
ScreenView windowView(World& world) {
    const View view = viewOf(world.liveCamera());
    return {view.projection(1280.0f / 720.0f) * view.viewMatrix(), {1280, 720}, view.eye};
}

glm::vec2 centreOf(const ScreenRect& rect) {
    return (rect.min + rect.max) * 0.5f;
}

// A pixel of the view, clear of the editor's panels, where a click meets `object`: the level's
// opening camera decides where it is on the screen.
std::optional<glm::vec2> whereToClick(World& world, const EditorMode& editor, const SceneObject& object) {
    const ScreenView view = windowView(world);
    // Over the screen's box round the object's solids, clear of the panels.
    glm::vec2 low(view.size), high(0.0f);
    for (const DrawnSolid& solid : drawnSolids(object, shippedLooks()))
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 unit((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
            if (const std::optional<glm::vec2> at = view.project(glm::vec3(boxAround(solid) * glm::vec4(unit, 1.0f)))) {
                low = glm::min(low, *at);
                high = glm::max(high, *at);
            }
        }
    low = glm::floor(glm::max(low, glm::vec2(0.0f)));
    high = glm::min(high, view.size - 1.0f);
    const auto& panels = editor.panels();
    std::vector<glm::vec2> hits;
    for (float y = low.y; y <= high.y; y += 6)
        for (float x = low.x; x <= high.x; x += 6) {
            if (std::any_of(panels.begin(), panels.end(), [&](const ScreenRect& panel) {
                    return x >= panel.min.x && x < panel.max.x && y >= panel.min.y && y < panel.max.y;
                }))
                continue;
            glm::vec3 origin, direction;
            view.ray({x, y}, origin, direction);
            const std::optional<Pick> pick = pickAlong(world, shippedLooks(), origin, direction);
            if (pick && pick->object == &object) hits.emplace_back(x, y);
        }
    // The middle one of them, away from the object's edges.
    if (hits.empty()) return std::nullopt;
    return hits[hits.size() / 2];
}

// A designer's session in the window, by its mouse and keys only: level 0's car picked by a click,
// moved 2 m with the handle, its engine's volume typed in, both undone and redone, saved.
TEST(EditorWindow, APickedObjectMovedByItsHandleAndAFieldTypedInAreSavedAsThoseValuesAlone) {
    const ContentCopy content;
    const std::string original = fileText(content.scene());
    const std::unique_ptr<GameWindow> window = openWindow();
    ASSERT_TRUE(window);
    ShippedGame game(content.boot(0), {{"privacy", 1}}, window.get());
    ASSERT_TRUE(game.game->editor);
    SceneEditor& editor = *game.game->editor;
    World& world = game.world();
    std::ostringstream recorded;
    PlaySession session(world, game.headless(), *game.game->timeline, &recorded, "", &editor);
    window->allowEditing({&editor, game.game->watch.get(), [&] { return checkFaults(content.folder.path()); }, true});

    SceneObject& car = game.object("Vehicle0");
    auto volume = [&] { return car.getComponent<AudioSource>()->volume; };
    auto field = [&](const std::string& site) {
        const std::optional<ScreenRect> place = window->editor()->placeOf(site);
        EXPECT_TRUE(place) << "the inspector shows no " << site;
        return centreOf(place.value_or(ScreenRect{}));
    };
    // The level puts the car at its start, away from where the file places it: a drag on the handle
    // starts from the file's numbers, and an undo puts the car back where the level had it.
    glm::vec3 startPosition;
    float writtenX = 0.0f;
    const nlohmann::json originalScene = nlohmann::json::parse(original);
    for (const nlohmann::json& object : originalScene["objects"])
        if (object.value("name", "") == "Vehicle0") writtenX = object["position"][0];
    RobotPlayer robot(game);
    robot
        .then(afterDisplayFrames(3),
              [&](ShippedGame&) {
                  const std::optional<glm::vec2> onTheCar = whereToClick(world, *window->editor(), car);
                  ASSERT_TRUE(onTheCar) << "the car is nowhere in the view";
                  mouse(SDL_MOUSEMOTION, *onTheCar);
                  RobotPlayer::click(*onTheCar);
              })
        .then([&](ShippedGame&) { return editor.selected() == &car; },
              [&](ShippedGame&) {
                  // A point of the move handle's x arrow clear of the panels, dragged 2 m along it.
                  startPosition = car.localPosition();
                  const ScreenView view = windowView(world);
                  const float length = TransformHandle::screenLength / view.pixelsPerMetre(car.position());
                  glm::vec3 held = car.position();
                  glm::vec2 grip{0.0f};
                  for (float along = 0.9f; along > 0.3f; along -= 0.05f) {
                      held = car.position() + glm::vec3(along * length, 0, 0);
                      grip = *view.project(held);
                      const auto& panels = window->editor()->panels();
                      if (std::none_of(panels.begin(), panels.end(), [&](const ScreenRect& p) {
                              return grip.x >= p.min.x && grip.x < p.max.x && grip.y >= p.min.y && grip.y < p.max.y;
                          }))
                          break;
                  }
                  const glm::vec2 way = *view.project(held + glm::vec3(2, 0, 0)) - grip;
                  mouse(SDL_MOUSEMOTION, grip);
                  mouse(SDL_MOUSEBUTTONDOWN, grip);
                  mouse(SDL_MOUSEMOTION, grip + 0.5f * way);
                  mouse(SDL_MOUSEMOTION, grip + way);
                  mouse(SDL_MOUSEBUTTONUP, grip + way);
              })
        .then([&](ShippedGame&) { return car.localPosition().x == writtenX + 2; },
              [&](ShippedGame&) { RobotPlayer::click(field("find a field")); })
        .then(afterDisplayFrames(2), [&](ShippedGame&) { typed("volume"); })
        .then(afterDisplayFrames(2), [&](ShippedGame&) { RobotPlayer::click(field("AudioSource.volume")); })
        .then(afterDisplayFrames(2), [&](ShippedGame&) { typed("0.35"); })
        .then(afterDisplayFrames(2), [&](ShippedGame&) { keys(SDL_SCANCODE_RETURN); })
        .then([&](ShippedGame&) { return volume() == 0.35f; }, [](ShippedGame&) {})
        // The panels take the keys while a field is typed in, which they know a frame later.
        .then(afterDisplayFrames(2), [&](ShippedGame&) { keys(SDL_SCANCODE_Z, KMOD_LCTRL); })
        .then([&](ShippedGame&) { return volume() == 0.5f; }, [&](ShippedGame&) { keys(SDL_SCANCODE_Z, KMOD_LCTRL); })
        .then([&](ShippedGame&) { return car.localPosition() == startPosition; },
              [&](ShippedGame&) { keys(SDL_SCANCODE_Y, KMOD_LCTRL); })
        .then([&](ShippedGame&) { return car.localPosition().x == writtenX + 2; },
              [&](ShippedGame&) { keys(SDL_SCANCODE_Y, KMOD_LCTRL); })
        .then([&](ShippedGame&) { return volume() == 0.35f; }, [&](ShippedGame&) { keys(SDL_SCANCODE_S, KMOD_LCTRL); })
        .then([&](ShippedGame&) { return !editor.unsaved(); }, [](ShippedGame&) {});
    playWhile(*window, game, session, std::ref(robot));
    ASSERT_EQ(robot.stepsDone(), 14u) << window->editor()->status();
    EXPECT_THAT(window->editor()->status(), ::testing::HasSubstr("patrol check: clean"));
    EXPECT_TRUE(window->editor()->faults().empty());

    // The file differs from the original only in the two values, in the car's own lines.
    const std::string saved = fileText(content.scene());
    nlohmann::json edited = nlohmann::json::parse(original);
    for (nlohmann::json& object : edited["objects"])
        if (object.value("name", "") == "Vehicle0") {
            object["position"][0] = writtenX + 2;
            object["overrides"][""]["components"]["AudioSource"]["volume"] = 0.35;
        }
    EXPECT_EQ(nlohmann::json::parse(saved), edited);
    // The lines between the first and the last that differ are the car's entry.
    auto lines = [](const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        return all;
    };
    const std::vector<std::string> before = lines(original), after = lines(saved);
    std::size_t same = 0, sameAtEnd = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same])
        ++same;
    while (sameAtEnd + same < std::min(before.size(), after.size()) &&
           before[before.size() - 1 - sameAtEnd] == after[after.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    std::string changed;
    for (std::size_t i = same; i + sameAtEnd < after.size(); ++i)
        changed += after[i] + "\n";
    EXPECT_EQ(changed, R"(      "position": [2, 0.45, 0],
      "overrides": {
        "": {
          "components": {
            "Renderer": {"materials": ["PatrolLivery"]},
            "AudioSource": {"volume": 0.35}
          }
        }
      }
)");
    std::ostringstream check;
    EXPECT_EQ(checkContent(content.folder.path(), check), 0) << check.str();

    // The level's own script still plays it to its end on the saved content.
    const ScratchFolder data;
    const std::string command = PATROL_BINARY_DIR "/patrol run --quiet --scene Gameplay --level 0 --content " +
                                content.folder.path().string() + " --data-dir " + data.path().string() +
                                " --script " PATROL_SOURCE_DIR "/tests/scenarios/level0.scenario";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;

    // The session's lines, replayed headless on the content as it was, make the same file.
    const ContentCopy replayed;
    const ScratchFolder replayData;
    const std::filesystem::path script = replayData.path() / "session.scenario";
    writeText(script, recorded.str());
    const std::string replay = PATROL_BINARY_DIR "/patrol run --quiet --scene Gameplay --level 0 --content " +
                               replayed.folder.path().string() + " --data-dir " + replayData.path().string() +
                               " --script " + script.string();
    EXPECT_EQ(std::system(replay.c_str()), 0) << replay;
    EXPECT_EQ(fileText(replayed.scene()), saved) << recorded.str();
}

// The rest of the window's editing by its mouse and keys: the level waits, steps one frame and
// plays; an object dragged in the tree goes under another; an objective deleted leaves its route's
// stop naming nothing, which the save's check lists, and a click on that fault picks the route.
TEST(EditorWindow, TheLevelStepsAndPlaysAndATreeDragAndASavesFaultPickWorkByTheMouse) {
    const ContentCopy content;
    const std::unique_ptr<GameWindow> window = openWindow();
    ASSERT_TRUE(window);
    ShippedGame game(content.boot(0), {{"privacy", 1}}, window.get());
    SceneEditor& editor = *game.game->editor;
    World& world = game.world();
    PlaySession session(world, game.headless(), *game.game->timeline, nullptr, "", &editor);
    window->allowEditing({&editor, game.game->watch.get(), [&] { return checkFaults(content.folder.path()); }, true});
    auto place = [&](const std::string& site) {
        const std::optional<ScreenRect> found = window->editor()->placeOf(site);
        EXPECT_TRUE(found) << "the editor shows no " << site;
        return found.value_or(ScreenRect{}).centre();
    };
    SceneObject& effect = game.object("Level0/Content/GetOutEffect");
    const glm::vec3 effectAt = effect.position();
    std::uint64_t heldAt = 0;
    glm::vec2 from{0.0f}, to{0.0f};
    RobotPlayer robot(game);
    robot
        .then(afterDisplayFrames(3), [&](ShippedGame&) { heldAt = world.clock().frameCount; })
        .then(afterDisplayFrames(10),
              [&](ShippedGame&) {
                  EXPECT_EQ(world.clock().frameCount, heldAt) << "the level waits while the editor holds it";
                  keys(SDL_SCANCODE_N);
              })
        .then(afterDisplayFrames(3),
              [&](ShippedGame&) {
                  EXPECT_EQ(world.clock().frameCount, heldAt + 1) << "N steps one frame";
                  keys(SDL_SCANCODE_P);
              })
        .then([&](ShippedGame&) { return world.clock().frameCount > heldAt + 30; },
              [&](ShippedGame&) {
                  keys(SDL_SCANCODE_P);
                  // As the search list's click picks it: the tree opens to it.
                  EXPECT_EQ(session.edit("select Level0/Content/GetOutEffect"), "");
              })
        .then(afterDisplayFrames(3),
              [&](ShippedGame&) {
                  from = place("tree Level0/Content/GetOutEffect");
                  to = place("tree Level0/Markers");
                  mouse(SDL_MOUSEMOTION, from);
                  mouse(SDL_MOUSEBUTTONDOWN, from);
              })
        .then(afterDisplayFrames(2), [&](ShippedGame&) { mouse(SDL_MOUSEMOTION, from + glm::vec2(0, -8)); })
        .then(afterDisplayFrames(2), [&](ShippedGame&) { mouse(SDL_MOUSEMOTION, 0.5f * (from + to)); })
        .then(afterDisplayFrames(2), [&](ShippedGame&) { mouse(SDL_MOUSEMOTION, to); })
        .then(afterDisplayFrames(2), [&](ShippedGame&) { mouse(SDL_MOUSEBUTTONUP, to); })
        .then([&](ShippedGame&) { return effect.path() == "Level0/Markers/GetOutEffect"; },
              [&](ShippedGame&) {
                  EXPECT_LT(glm::distance(effect.position(), effectAt), 1e-4f) << "it stays where it was in the world";
                  EXPECT_THAT(window->editor()->status(),
                              ::testing::HasSubstr("1 place of the file still names \"Level0/Content/GetOutEffect\""));
                  EXPECT_EQ(session.edit("select Level0/Content/Briefing"), "");
              })
        .then(afterDisplayFrames(2), [&](ShippedGame&) { keys(SDL_SCANCODE_DELETE); })
        .then(afterDisplayFrames(2), [&](ShippedGame&) { keys(SDL_SCANCODE_S, KMOD_LCTRL); })
        .then([&](ShippedGame&) { return !window->editor()->faults().empty(); },
              [&](ShippedGame&) {
                  const std::vector<std::string>& faults = window->editor()->faults();
                  const auto route = std::find_if(faults.begin(), faults.end(), [](const std::string& fault) {
                      return fault.find("\"Level0/Content/Route\"") != std::string::npos;
                  });
                  ASSERT_NE(route, faults.end());
                  RobotPlayer::click(place("fault " + std::to_string(route - faults.begin())));
              })
        .then([&](ShippedGame&) { return editor.selected() && editor.selected()->path() == "Level0/Content/Route"; },
              [](ShippedGame&) {});
    playWhile(*window, game, session, std::ref(robot));
    ASSERT_EQ(robot.stepsDone(), 14u) << window->editor()->status();
    // Both edits leave a name of a path that is gone: the route's stop names the deleted objective,
    // and the game controller's list of effects the moved one's old path.
    EXPECT_THAT(window->editor()->faults(),
                ::testing::UnorderedElementsAre(
                    ::testing::HasSubstr("\"Level0/Content/Route\": ObjectiveRoute.stops: element 0"),
                    ::testing::HasSubstr("no object at \"Level0/Content/GetOutEffect\"")));
    // The saved file has the effect under the markers.
    const nlohmann::json saved = nlohmann::json::parse(fileText(content.scene()));
    bool underMarkers = false;
    for (const nlohmann::json& object : saved["objects"])
        if (object.value("name", "") == "Level0")
            for (const nlohmann::json& child : object["children"])
                if (child.value("name", "") == "Markers")
                    for (const nlohmann::json& marker : child["children"])
                        underMarkers = underMarkers || marker.value("name", "") == "GetOutEffect";
    EXPECT_TRUE(underMarkers);
}

// Live reload: a text editor saves the scene file while the level plays in the window, and the level
// has it within a second.
TEST(EditorWindow, ASceneFileChangedOnDiskWhileTheWindowRunsIsInTheLevelWithinASecond) {
    const ContentCopy content;
    const std::unique_ptr<GameWindow> window = openWindow();
    ASSERT_TRUE(window);
    ShippedGame game(content.boot(0), {{"privacy", 1}}, window.get());
    World& world = game.world();
    PlaySession session(world, game.headless(), *game.game->timeline, nullptr, "", game.game->editor.get());
    // The editor up and the level waiting, as `patrol edit` starts: the view is the live camera's.
    window->allowEditing({game.game->editor.get(), game.game->watch.get(), {}, true});
    // A text editor's change of one number: the briefing's place, found where the file gives it.
    SceneObject& briefing = game.object("Level0/Content/Briefing");
    std::string error;
    const JsonText::Path place = game.game->editor->placeOf(briefing, "", "position", error);
    ASSERT_FALSE(place.empty()) << error;
    const std::string written = game.game->editor->text()->source(place);
    const glm::vec3 before = briefing.localPosition();
    std::string text = fileText(content.scene());
    ASSERT_EQ(text.find(written), text.rfind(written)) << written << " stands for one place only";
    const float movedZ = before.z + 3.5f;
    text.replace(text.find(written), written.size(),
                 JsonText::compact({before.x, before.y, movedZ}));
    std::uint64_t savedAt = 0;
    View viewBefore;
    RobotPlayer robot(game);
    robot
        .then(afterDisplayFrames(30),
              [&](ShippedGame&) {
                  // The view has gone from where the level's opening starts it; then the file changes.
                  SceneObject& camera = world.liveCamera()->object();
                  camera.setPosition(camera.position() + glm::vec3(3, 2, -5));
                  writeText(content.scene(), text);
                  savedAt = world.clock().frameCount;
                  viewBefore = viewOf(world.liveCamera());
              })
        .then([&](ShippedGame& g) { return g.object("Level0/Content/Briefing").localPosition().z == movedZ; },
              [](ShippedGame&) {});
    playWhile(*window, game, session, std::ref(robot));
    ASSERT_EQ(robot.stepsDone(), 2u);
    EXPECT_LE(world.clock().frameCount - savedAt, 60u) << "frames of 1/60 s from the save to the change";
    EXPECT_EQ(world.activeScene().name, "Gameplay");
    // The level loaded again from its start, but the view is where it was, not where the opening
    // starts it.
    const View viewAfter = viewOf(world.liveCamera());
    EXPECT_EQ(viewAfter.eye, viewBefore.eye);
    EXPECT_LT(glm::distance(viewAfter.forward, viewBefore.forward), 1e-5f) << "the turn read back from the rotation";
}

} // namespace
} // namespace patrol::test

#pragma once

#include "scenario/PlayerActions.h"
#include "scenario/Scenario.h"

#include <fstream>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace patrol {

class HeadlessHost;
class SceneEditor;
class Timeline;
class World;

// The player's session in the window as a scenario: every action is a line of the scenario
// language, run at once on the world through the same commands `patrol run --script` runs (and
// put on the timeline as a script line, as a scripted run does), and, when recording, written to a
// file. So the file replays headless to the same trace:
//   patrol run --script FILE (with the boot options the file's first lines name)
class PlaySession final : public PlayerActions {
public:
    // `header` is written as comment lines at the top of the recording; `record` may be null.
    PlaySession(World& world, HeadlessHost& headless, Timeline& timeline, std::ostream* record,
                const std::string& header, SceneEditor* editor = nullptr);

    void press(SceneObject& button) override;
    void slide(SceneObject& slider, float value) override;
    void axis(std::string_view name, float value) override;
    void look(float right, float up) override;
    void button(std::string_view name, bool held) override;
    void scroll(float notches) override;
    void closeAd(bool rewarded, bool watched) override;
    void tapBanner(AdPosition position) override;
    void answerConsent(bool consent) override;
    void applicationPaused(bool paused) override;
    void frame(float seconds) override;
    std::string edit(const std::string& line) override;

    // Runs one line; a line the world refuses is reported on stderr (and in `refusal`, if given) and
    // left out of the recording.
    bool run(const std::string& line, std::string* refusal = nullptr);
    int lines() const { return m_lineNumber; }
    // Whether every line is in the recording (true without one); if not, `reason` says why the
    // first that is not could not be written.
    bool recorded(std::string& reason);

private:
    void write(const std::string& text);

    World& m_world;
    Timeline& m_timeline;
    std::ostream* m_record;
    ScenarioContext m_context;
    int m_lineNumber = 0;
    std::string m_unwritten; // why the recording stopped taking lines, once it did
};

// A path or text as a scenario word: quoted when it holds a space, a quote or a #.
std::string scenarioWord(const std::string& text);

} // namespace patrol

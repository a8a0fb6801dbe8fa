/*
 * Turns each player action into one line of scenario text and passes it to run, which parses it,
 * puts it on the timeline, steps it on the shared context and, once accepted, writes it to the
 * recording. The line number and the write-failure text are the state that carries over between
 * calls. Actions that return nothing drop run's result, so a refusal shows only on stderr; edit
 * hands it back to the caller.
 */
#include "scenario/PlaySession.h"

#include "engine/Timeline.h"
#include "engine/World.h"
#include "engine/adsim/AdSimulation.h"
#include "platform/object/SceneObject.h"
#include "platform/object/Text.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

namespace patrol {

// Empty text is quoted too, since a bare empty word would vanish from the line. Inside quotes only
// the quote and the backslash are escaped: a "b" becomes "a \"b\"".
std::string scenarioWord(const std::string& text) {
    if (!text.empty() && text.find_first_of(" \t\"#\\") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

PlaySession::PlaySession(World& world, HeadlessHost& headless, Timeline& timeline, std::ostream* record,
                         const std::string& header, SceneEditor* editor)
    : m_world(world), m_timeline(timeline), m_record(record), m_context(world, headless, std::nullopt, {}, editor) {
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        ++m_lineNumber;
        write("# " + line + "\n");
    }
    // Full-screen ads and the consent form stay up until the player closes or answers them.
    run("ad close-after never");
    run("consent form-time never");
}

bool PlaySession::run(const std::string& line, std::string* refusal) {
    std::vector<std::string> errors;
    std::optional<Scenario> parsed = Scenario::parse(line, "session", errors);
    // Text that parses to no line or to several is turned away before the timeline or the world is
    // touched.
    if (!parsed || parsed->lines().size() != 1) {
        std::cerr << "play: cannot write the action \"" << line << "\" as a scenario line\n";
        if (refusal) *refusal = errors.empty() ? "not a scenario line" : errors.front();
        return false;
    }
    const Scenario::Line& command = parsed->lines().front();
    const int number = m_lineNumber + 1;
    // Recorded before the step, so the entry precedes whatever the command itself puts on the
    // timeline. A refused command keeps its entry, but its number is used again by the next line.
    m_timeline.record("script", "line " + std::to_string(number) + ": " + command.source);
    const ScenarioOutcome outcome = command.step(m_context);
    if (!outcome.ok) {
        std::cerr << "play: \"" << command.source << "\" was refused (expected " << outcome.expected
                  << ", found " << outcome.found
                  << "); the recording leaves it out and may not replay from here\n";
        if (refusal) *refusal = outcome.found;
        return false;
    }
    m_lineNumber = number;
    write(command.source + "\n");
    return true;
}

std::string PlaySession::edit(const std::string& line) {
    std::string refusal;
    run(line, &refusal);
    return refusal;
}

void PlaySession::write(const std::string& text) {
    // After the first failed write nothing more is written, so later lines never follow a gap.
    if (!m_record || !m_unwritten.empty()) return;
    *m_record << text << std::flush;
    // The stream forgets the reason; the system's is still at hand right after the write.
    if (!*m_record) m_unwritten = std::strerror(errno);
}

bool PlaySession::recorded(std::string& reason) {
    reason = m_unwritten;
    return !m_record || m_unwritten.empty();
}

void PlaySession::press(SceneObject& button) {
    run("press " + scenarioWord(button.path()));
}

void PlaySession::slide(SceneObject& slider, float value) {
    run("slide " + scenarioWord(slider.path()) + " " + shortestText(value));
}

void PlaySession::axis(std::string_view name, float value) {
    run("axis " + scenarioWord(std::string(name)) + " " + shortestText(value));
}

void PlaySession::look(float right, float up) {
    run("look " + shortestText(right) + " " + shortestText(up));
}

void PlaySession::button(std::string_view name, bool held) {
    run("button " + scenarioWord(std::string(name)) + (held ? " down" : " up"));
}

// The scroll verb refuses more than 100 notches in one line.
void PlaySession::scroll(float notches) {
    run("scroll " + shortestText(notches));
}

// The watched flag matters only for a rewarded ad.
void PlaySession::closeAd(bool rewarded, bool watched) {
    run(!rewarded ? "ad close" : watched ? "ad watch" : "ad skip");
}

void PlaySession::tapBanner(AdPosition position) {
    run("ad tap " + std::string(adPositionName(position)));
}

void PlaySession::answerConsent(bool consent) {
    run(consent ? "consent answer consent" : "consent answer dismiss");
}

void PlaySession::applicationPaused(bool paused) {
    run(paused ? "pause" : "resume");
}

void PlaySession::frame(float seconds) {
    run("frame " + shortestText(seconds));
}

} // namespace patrol

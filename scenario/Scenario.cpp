/*
 * Turns the text of a scenario script into a list of callable steps, then runs those steps against
 * a world. Parsing splits each line into tokens, looks the first one up in the verb registry and
 * hands the rest to that verb's parser, which reads typed values and returns a step. Syntax errors
 * are gathered over the whole script, and one is enough to yield no scenario. A run passes a
 * single context to the steps in order, stopping at the first failure or when the frame limit is
 * hit; the context finds objects by path and advances frames through one gate that checks for a
 * quit and for that limit.
 */
#include "scenario/Scenario.h"

#include "engine/Timeline.h"
#include "engine/World.h"
#include "platform/object/Decimal.h"
#include "platform/object/SceneObject.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <fstream>
#include <ostream>
#include <sstream>

namespace patrol {

namespace {

// Cuts blanks at both ends only, so " wait 2s \r" becomes "wait 2s"; a text of nothing but blanks
// gives an empty string.
std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

// ---- durations and the running context ----------------------------------------------------------

std::uint64_t ScenarioDuration::frames(double framesPerSecond) const {
    if (inFrames) return static_cast<std::uint64_t>(amount);
    // Rounds to the nearest frame, halves away from zero: 2.5 s at 60 frames per second is 150
    // frames, while 0.01 s at 30 is 0.3 and so comes to 0 frames.
    return static_cast<std::uint64_t>(std::llround(amount * framesPerSecond));
}

std::string ScenarioDuration::describe() const {
    std::ostringstream text;
    text << amount;
    if (inFrames) return text.str() + (amount == 1 ? " frame" : " frames");
    return text.str() + "s";
}

// Tries the kept handle first and trusts it only if the object is alive, not marked destroyed and
// still at the same path, so a renamed or moved object is looked up afresh. A miss is not kept, so
// an object that appears later is found by the next call.
SceneObject* ScenarioContext::object(std::string_view path) const {
    const auto kept = m_found.find(path);
    if (kept != m_found.end())
        if (SceneObject* object = kept->second.get();
            object && !object->destroyed() && object->path() == path)
            return object;
    // "Canvas/Skip" splits into the root name "Canvas" and the rest "Skip". Without a slash the
    // whole path is the root name and the rest is empty.
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    SceneObject* found = nullptr;
    m_world.forEachObject([&](SceneObject& candidate) {
        // Only objects without a parent count as roots. If several roots share the name, the
        // search goes on until one of them yields the rest of the path, and the first hit wins.
        if (found || candidate.parent() || candidate.name() != rootName) return;
        found = candidate.find(rest);
    });
    // Replaces a stale handle under the same path as well as adding a new one; a plain insert
    // would leave the dead entry in place and force the walk every time.
    if (found) m_found.insert_or_assign(std::string(path), Handle<SceneObject>(found));
    return found;
}

SceneObject* ScenarioContext::require(std::string_view path, std::string& found) const {
    SceneObject* object = this->object(path);
    if (!object) found = "no object at " + inQuotes(path);
    return object;
}

std::uint64_t ScenarioContext::frames(const ScenarioDuration& duration) const {
    return duration.frames(m_world.settings().framesPerSecond);
}

// Stops at the first frame that `stepOne` refuses, leaving the rest unrun. Zero frames return true
// without any check for a quit or the limit.
bool ScenarioContext::step(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames; ++i)
        if (!stepOne([this] { m_world.step(); })) return false;
    return true;
}

bool ScenarioContext::stepMeasured(double seconds) {
    return stepOne([this, seconds] { m_world.step(seconds); });
}

// Both checks come before the step, so a frame that itself asks to quit still counts as run and
// the next one is refused. With a last frame of 100, the frame that brings the count to 100 runs;
// only a further request sets `m_outOfTime`, which then stays set. The quit is tested first, so a
// game that has quit is not reported as out of time.
template <class Step> bool ScenarioContext::stepOne(Step step) {
    if (m_world.quitRequested()) return false;
    if (m_lastFrame && m_world.clock().frameCount >= *m_lastFrame) {
        m_outOfTime = true;
        return false;
    }
    step();
    if (m_afterFrame) m_afterFrame();
    return true;
}

// ---- arguments ----------------------------------------------------------------------------------

void ScenarioArguments::fail(std::string message) {
    // Later messages are dropped, because reads after a first problem mostly fail as a consequence
    // of it.
    if (m_error.empty()) m_error = std::move(message);
}

// The one place where typed reads get their token: it refuses once an error is recorded and turns
// a missing argument into one. The pointer refers into `m_tokens`, so it holds only while that
// vector keeps the token.
const ScenarioToken* ScenarioArguments::take(std::string_view what) {
    if (!ok()) return nullptr;
    if (empty()) {
        fail("expected " + std::string(what));
        return nullptr;
    }
    return &m_tokens[m_next++];
}

std::string ScenarioArguments::word(std::string_view what) {
    const ScenarioToken* token = take(what);
    if (!token) return {};
    if (token->quoted) {
        fail("expected " + std::string(what) + ", found the text " + inQuotes(token->text));
        return {};
    }
    return token->text;
}

std::string ScenarioArguments::text(std::string_view what) {
    const ScenarioToken* token = take(what);
    return token ? token->text : std::string();
}

double ScenarioArguments::number(std::string_view what) {
    const ScenarioToken* token = take(what);
    double value = 0;
    // When there is no token, `take` has already recorded the error or an earlier one stands, so
    // nothing is added here and the `ok()` test below returns 0.
    if (token && (token->quoted || !parseDecimal(token->text, value)))
        fail("expected " + std::string(what) + ", found " + inQuotes(token->text));
    return ok() ? value : 0;
}

std::int32_t ScenarioArguments::integer(std::string_view what) {
    const ScenarioToken* token = take(what);
    if (!token) return 0;
    std::int32_t value = 0;
    const char* end = token->text.data() + token->text.size();
    const auto [stop, error] = std::from_chars(token->text.data(), end, value);
    // `from_chars` stops at the first character it can't use, so comparing `stop` with `end` is
    // what rejects "12abc" or "1.5". A value beyond 32 bits sets `error`, and a leading plus sign
    // isn't accepted.
    if (token->quoted || error != std::errc() || stop != end) {
        fail("expected " + std::string(what) + " (a whole number), found " + inQuotes(token->text));
        return 0;
    }
    return value;
}

// A failure returns 0, the same as a match on the first choice, so callers must test `ok()` before
// acting on the position. Quoted tokens don't match, even with the right letters.
std::size_t ScenarioArguments::choice(std::string_view what, std::span<const std::string_view> choices) {
    const ScenarioToken* token = take(what);
    if (!token) return 0;
    std::size_t position = 0;
    std::string listed;
    for (std::string_view candidate : choices) {
        if (!token->quoted && token->text == candidate) return position;
        listed += (listed.empty() ? "" : "|") + std::string(candidate);
        ++position;
    }
    fail("expected " + std::string(what) + " (" + listed + "), found " + inQuotes(token->text));
    return 0;
}

bool ScenarioArguments::boolean(std::string_view what) {
    // The words stand in pairs, false before true, so an odd position means true: "on" is at 3,
    // and 3 % 2 is 1. A new pair must keep that order. A failed read gives position 0 and so
    // false.
    return choice(what, {"false", "true", "off", "on", "no", "yes"}) % 2 == 1;
}

ScenarioDuration ScenarioArguments::duration(std::string_view what) {
    const ScenarioToken* token = take(what);
    if (!token) return {};
    const std::string& text = token->text;
    // The amount runs up to the first character that can't be part of a decimal: "2.5s" splits
    // into "2.5" and "s", and "1e3s" into "1e3" and "s". In "30 frames" the first token has no
    // unit, so the next bare word is taken as one below.
    const std::size_t unitAt = text.find_first_not_of("0123456789.+-eE");
    std::string amountText = text.substr(0, unitAt);
    std::string unit = unitAt == std::string::npos ? std::string() : text.substr(unitAt);
    if (unit.empty() && !empty() && !m_tokens[m_next].quoted) unit = m_tokens[m_next++].text;
    ScenarioDuration duration;
    duration.inFrames = unit == "frames" || unit == "frame" || unit == "f";
    const bool inSeconds = unit == "s" || unit == "seconds" || unit == "second";
    // Frames must be whole, so "2.5 frames" is refused while "2.5 s" is accepted. A missing or
    // unknown unit fails too, as neither flag is then set.
    if (token->quoted || (!duration.inFrames && !inSeconds) || !parseDecimal(amountText, duration.amount) ||
        duration.amount < 0 || (duration.inFrames && duration.amount != std::floor(duration.amount))) {
        fail("expected " + std::string(what) + " such as 2.5s or 30 frames, found " + inQuotes(text));
        return {};
    }
    // The cap keeps the later conversion to a whole frame count well within 64 bits. The limit
    // itself is allowed: 86400s passes and 86401s does not.
    const double longest = duration.inFrames ? static_cast<double>(mostGameFrames) : longestGameSeconds;
    if (duration.amount > longest) {
        fail("expected " + std::string(what) + " of at most a day of game time (" +
             (duration.inFrames ? std::to_string(mostGameFrames) + " frames"
                                : shortestText(static_cast<float>(longestGameSeconds)) + "s") +
             "), found " + inQuotes(text));
        return {};
    }
    return duration;
}

// Searches backwards over unread tokens only and skips quoted ones, so a text may contain the
// keyword. For `a b within 5s` split at `within`, this object keeps `a b`, the result holds `5s`,
// and the keyword is in neither. The result tracks its own position and errors, which the caller
// must check separately, and it has no watched-log list, so `watchLog` on it does nothing.
std::optional<ScenarioArguments> ScenarioArguments::splitAtLast(std::string_view keyword) {
    // The comparison happens before the decrement, so the unsigned index can't wrap below zero
    // when `m_next` is 0.
    for (std::size_t i = m_tokens.size(); i-- > m_next;) {
        if (m_tokens[i].quoted || m_tokens[i].text != keyword) continue;
        ScenarioArguments tail({m_tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_tokens.end()},
                               *m_verbs);
        m_tokens.resize(i);
        return tail;
    }
    return std::nullopt;
}

// Leftover arguments are reported only if nothing failed earlier. Calling it again gives the same
// answer, so a verb's parser may call it before `Scenario::parse` does.
bool ScenarioArguments::finish() {
    if (ok() && !empty()) fail("unexpected " + inQuotes(m_tokens[m_next].text) + " at the end of the line");
    return ok();
}

// ---- the registry -------------------------------------------------------------------------------

void ScenarioVerbs::addCommand(std::string name, std::string usage, ScenarioParser parse) {
    // Adding a name again replaces the earlier entry. Commands and checks sit in separate maps, so
    // the same name may exist in both.
    m_commands.insert_or_assign(std::move(name), Entry{std::move(usage), std::move(parse)});
}

void ScenarioVerbs::addCheck(std::string name, std::string usage, ScenarioParser parse) {
    m_checks.insert_or_assign(std::move(name), Entry{std::move(usage), std::move(parse)});
}

// Builds one ordinary command out of several parsers. `words` and `choices` keep the same order,
// so the position found in one indexes the other. The words stay views, so their characters must
// outlive the registry, as string literals do.
void ScenarioVerbs::addCommand(std::string name, std::string_view what, std::vector<ScenarioChoice> choices) {
    std::string usage;
    std::vector<std::string_view> words;
    for (const ScenarioChoice& choice : choices) {
        usage += (usage.empty() ? "" : " | ") + name + " " + std::string(choice.word) +
                 (choice.usage.empty() ? "" : " " + std::string(choice.usage));
        words.push_back(choice.word);
    }
    addCommand(std::move(name), std::move(usage),
               [what = std::string(what), words = std::move(words),
                choices = std::move(choices)](ScenarioArguments& arguments) -> ScenarioStep {
                   const std::size_t chosen = arguments.choice(what, words);
                   // Position 0 may also mean a failed read, which must not select the first
                   // choice's parser.
                   if (!arguments.ok()) return {};
                   return choices[chosen].parse(arguments);
               });
}

const ScenarioVerbs::Entry* ScenarioVerbs::command(std::string_view name) const {
    auto found = m_commands.find(name);
    return found == m_commands.end() ? nullptr : &found->second;
}

const ScenarioVerbs::Entry* ScenarioVerbs::check(std::string_view name) const {
    auto found = m_checks.find(name);
    return found == m_checks.end() ? nullptr : &found->second;
}

const ScenarioVerbs& ScenarioVerbs::standard() {
    // A feature that brings its own commands adds one line here.
    static const ScenarioVerbs verbs = [] {
        // Built on the first call and shared, read-only, from then on. If two families register
        // the same name, the one called later wins.
        ScenarioVerbs all;
        addFlowVerbs(all);
        addControlVerbs(all);
        addServiceVerbs(all);
        addStateChecks(all);
        addAdVerbs(all);
        addDrivingVerbs(all);
        addOnFootVerbs(all);
        addFrontendVerbs(all);
        addFieldVerbs(all);
        addSessionVerbs(all);
        addNpcVerbs(all);
        addEditVerbs(all);
        return all;
    }();
    return verbs;
}

// ---- lines and scripts --------------------------------------------------------------------------

bool tokenizeScenarioLine(std::string_view line, std::vector<ScenarioToken>& tokens, std::string& error,
                          std::size_t* contentEnd) {
    // On failure the list holds just the tokens completed before the error, so callers should use
    // it only when the result is true.
    tokens.clear();
    std::size_t at = 0;
    if (contentEnd) *contentEnd = line.size();
    while (at < line.size()) {
        const char c = line[at];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
            continue;
        }
        // Reached only outside quotes, so a # within a quoted text is kept. A bare word also ends
        // at one: `wait 2s#note` gives `wait` and `2s`.
        if (c == '#') {
            if (contentEnd) *contentEnd = at;
            break;
        }
        ScenarioToken token;
        if (c == '"') {
            const std::size_t opened = at;
            token.quoted = true;
            bool closed = false;
            for (++at; at < line.size(); ++at) {
                if (line[at] == '"') {
                    closed = true;
                    ++at;
                    break;
                }
                if (line[at] == '\\') {
                    if (at + 1 >= line.size() || (line[at + 1] != '"' && line[at + 1] != '\\')) {
                        error = "a backslash in a text must be followed by \" or \\";
                        return false;
                    }
                    // Moves onto the escaped character so that it is appended as it is; without
                    // this, an escaped quote would close the text. `"a\"b"` yields a"b.
                    ++at;
                }
                token.text += line[at];
            }
            if (!closed) {
                error =
                    "the text that starts at column " + std::to_string(opened + 1) + " has no closing quote";
                return false;
            }
            // Without this, `"a"b` would silently become two tokens.
            if (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r' &&
                line[at] != '#') {
                error = "a closing quote must be followed by a space";
                return false;
            }
        } else {
            while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r' &&
                   line[at] != '#')
                token.text += line[at++];
            if (token.text.find('"') != std::string::npos) {
                error = "a quote inside the word \"" + token.text + "\"; put the whole text in quotes";
                return false;
            }
        }
        // Pushed even when the text is empty, so `""` counts as an argument.
        tokens.push_back(std::move(token));
    }
    return true;
}

std::optional<Scenario> Scenario::parse(std::string_view text, const std::string& origin,
                                        std::vector<std::string>& errors, const ScenarioVerbs& verbs) {
    Scenario scenario;
    scenario.m_origin = origin;
    // The caller's list may already hold errors from elsewhere, so success is judged by growth and
    // not by emptiness.
    const std::size_t errorsBefore = errors.size();
    int number = 0;
    std::size_t start = 0;
    // When no newline is left, `end` is the text's size and `start` moves one past it, which ends
    // the loop. A final newline therefore gives one more, empty, line, which is skipped below;
    // blank and comment lines still count in the numbering.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const std::string where = origin + ":" + std::to_string(number) + ": ";

        std::vector<ScenarioToken> tokens;
        // Every value a line gives reaches JSON, the trace or the log, which hold only UTF-8.
        std::string error = notUtf8(line);
        std::size_t contentEnd = 0;
        // A line that isn't valid UTF-8 is never tokenized, since the first condition already
        // settles it.
        if (!error.empty() || !tokenizeScenarioLine(line, tokens, error, &contentEnd)) {
            errors.push_back(where + error);
            continue;
        }
        if (tokens.empty()) continue;
        const ScenarioToken verb = tokens.front();
        // A quoted first token is not looked up, so `"wait" 2s` is reported as an unknown command.
        const ScenarioVerbs::Entry* entry = verb.quoted ? nullptr : verbs.command(verb.text);
        if (!entry) {
            std::string known;
            for (const auto& [name, unused] : verbs.commands())
                known += (known.empty() ? "" : ", ") + name;
            errors.push_back(where + "unknown command " + inQuotes(verb.text) + " (commands: " + known + ")");
            continue;
        }
        // These arguments live for this line only, so a step must own copies of the values it
        // needs later.
        ScenarioArguments arguments({tokens.begin() + 1, tokens.end()}, verbs, &scenario.m_watchedLog);
        ScenarioStep step = entry->parse(arguments);
        // `finish()` runs even if the step is empty, so leftover arguments get their own message.
        // An empty step with no recorded error falls back to "cannot be read".
        if (!arguments.finish() || !step) {
            errors.push_back(where + verb.text + ": " +
                             (arguments.ok() ? std::string("cannot be read") : arguments.error()) +
                             " (usage: " + (arguments.usage().empty() ? entry->usage : arguments.usage()) +
                             ")");
            continue;
        }
        scenario.m_lines.push_back({number, trimmed(line.substr(0, contentEnd)), std::move(step)});
    }
    // Checked only after the last line, so one pass reports all faulty lines.
    if (errors.size() > errorsBefore) return std::nullopt;
    return scenario;
}

std::optional<Scenario> Scenario::load(const std::filesystem::path& file, std::vector<std::string>& errors,
                                       const ScenarioVerbs& verbs) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ignored;
    // On some platforms a directory opens as a stream without error, so it is ruled out
    // explicitly. The `error_code` overload keeps the test from throwing.
    if (!in || std::filesystem::is_directory(file, ignored)) {
        errors.push_back("cannot read the script " + file.string() + ": no such readable file");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string(), errors, verbs);
}

namespace {

// A line's step, whose failure to complete (a library's exception) is the line's failure, never the
// run's end.
ScenarioOutcome stepped(const Scenario::Line& line, ScenarioContext& context) {
    // The failed outcome makes `run` report the exception like any unmet expectation, with the
    // line's number and source. Exceptions not derived from `std::exception` still pass through.
    try {
        return line.step(context);
    } catch (const std::exception& failure) {
        return ScenarioOutcome::failed("the line to complete", std::string("an error: ") + failure.what());
    }
}

} // namespace

Scenario::Result Scenario::run(World& world, HeadlessHost& headless, std::ostream& out,
                               const Settings& settings) const {
    // Some checks read the log lines so far; a world that keeps none starts keeping them now.
    world.logHub().capture();
    // Done before the first step, so that matching log lines written by early steps are not missed
    // by a check further down.
    for (const std::string& text : m_watchedLog)
        world.logHub().watch(text);
    // One context serves the whole run, so found objects and the out-of-time mark carry over from
    // line to line.
    ScenarioContext context(world, headless, settings.lastFrame, settings.afterFrame, settings.editor);
    for (const Line& line : m_lines) {
        // Recorded before the step runs, so the line precedes whatever its own frames add to the
        // timeline.
        if (settings.timeline)
            settings.timeline->record("script", "line " + std::to_string(line.number) + ": " + line.source);
        const ScenarioOutcome outcome = stepped(line, context);
        const std::string where = m_origin + ":" + std::to_string(line.number) + ": " + line.source;
        // Tested before the outcome: a step cut short by the limit may report failure or success,
        // and either way the run ends as out of time, with `expected` and `found` left empty.
        if (context.outOfTime()) {
            out << where << "\n  stopped here: the run's length given with --seconds was over\n";
            if (settings.stop) *settings.stop = {line.number, line.source, {}, {}};
            return Result::OutOfTime;
        }
        if (!outcome.ok) {
            out << where << "\n  expected: " << outcome.expected << "\n  found: " << outcome.found << '\n';
            if (settings.stop) *settings.stop = {line.number, line.source, outcome.expected, outcome.found};
            return Result::Failed;
        }
    }
    // A script without commands passes too, and `settings.stop` is then left untouched.
    return Result::Passed;
}

} // namespace patrol

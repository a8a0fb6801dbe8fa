/*
 * Prints a reference of component types, as plain text for the terminal or as Markdown for the
 * documentation page. The command fills a registry of its own and passes it to describeComponents,
 * which picks one type or walks them all and leaves each to describeType. That function takes its
 * facts from the type's declarations and its defaults from a freshly made component, with small
 * helpers turning them into phrases. Nothing is read from the content folder, so the output
 * depends only on the registered types.
 */
#include "app/DescribeCommand.h"

#include "game/GameComponents.h"
#include "platform/components/BuiltinComponents.h"
#include "platform/object/Component.h"
#include "platform/object/ComponentType.h"
#include "platform/object/NameSuggestion.h"
#include "platform/object/Text.h"
#include "scenario/FieldValue.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>

namespace patrol {

namespace {

// Array lengths, required references, the shared list, the range of its numbers and the tags a
// field holds.
std::string notes(const ComponentType& type, const ComponentType::Field& field) {
    // Phrases are gathered first and joined at the end, in the order of the checks below: a
    // required field with a minimum length of 2 gives "at least 2; required". A field with nothing
    // to say gives an empty text, which the plain form uses to leave out the separator.
    std::vector<std::string> parts;
    if (field.range)
        parts.push_back("from " + shortestText(field.range->lowest) + " to " +
                        shortestText(field.range->highest));
    if (field.minLength > 0) parts.push_back("at least " + std::to_string(field.minLength));
    if (!field.sameLengthAs.empty()) parts.push_back("one for each of " + field.sameLengthAs);
    if (!field.sharedList.empty()) parts.push_back("the " + field.sharedList + ", in the game's order");
    if (field.required) parts.push_back("required");
    if (field.namesPrefab) parts.push_back("a prefab's name");
    // Only tags held in this field are noted here; fixed tags belong to no field and are listed by
    // contacts.
    for (const ComponentType::TagUse& use : type.tagUses())
        if (use.field == field.name)
            parts.push_back(std::string("tags of the ") + ComponentType::contactNoun(use.contact) +
                            " it answers to");
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

// The quote goes around each name, and an empty one leaves the names bare. Show and SetLevel, the
// second taking a number, then give: Show, SetLevel(N).
std::string operations(const ComponentType& type, const char* quote) {
    std::string text;
    for (const ComponentType::Operation& operation : type.operations())
        text += (text.empty() ? "" : ", ") + std::string(quote) + operation.name +
                (operation.takesInt ? "(N)" : "") + quote;
    return text;
}

// "answers to trigger volumes tagged ..." for each fixed list of tags.
std::vector<std::string> contacts(const ComponentType& type, const char* quote) {
    std::vector<std::string> lines;
    for (const ComponentType::TagUse& use : type.tagUses()) {
        // A use without fixed tags takes them from a field, and notes already mentions it beside
        // that field.
        if (use.tags.empty()) continue;
        std::string tags;
        for (const std::string& tag : use.tags)
            tags += (tags.empty() ? "" : ", ") + std::string(quote) + tag + quote;
        lines.push_back(std::string("answers to ") + ComponentType::contactNoun(use.contact) + " tagged " +
                        tags);
    }
    return lines;
}

// "the object named \"NPC Manager\" with an NpcRegistry", "a CameraControl": what the type looks up.
std::vector<std::string> objectsFound(const ComponentType& type, const char* quote) {
    // Gives phrases without a verb, so that each output form can build its own sentence around
    // them.
    std::vector<std::string> found;
    for (const ComponentType::ObjectUse& use : type.objectUses()) {
        const std::string article =
            std::string("AEIOU").find(use.component.front()) == std::string::npos ? "a " : "an ";
        found.push_back(use.name.empty() ? article + use.component
                                         : "the object named " + std::string(quote) + use.name + quote +
                                               " with " + article + use.component);
    }
    return found;
}

// "the scene \"Splash\"", "the scenes \"LevelSelection\", \"MainMenu\"".
std::string scenes(const ComponentType& type, const char* quote) {
    // Meant for a type that loads at least one scene; describeType asks first, as an empty list
    // would leave a bare "the scenes".
    std::string text = type.scenesLoaded().size() == 1 ? "the scene " : "the scenes ";
    // The text already holds its opening words, so the first name is told by the length not having
    // grown rather than by the text being empty.
    const std::size_t start = text.size();
    for (const std::string& scene : type.scenesLoaded())
        text += (text.size() == start ? "" : ", ") + std::string(quote) + scene + quote;
    return text;
}

// Markdown table cells hold no "|".
std::string cell(std::string text) {
    // Goes on two characters further, past the added backslash and the bar itself; one character
    // further would find the same bar again without end. In a|b|c the bar at 1 is escaped, the
    // search resumes at 3 and finds the next bar at 4.
    for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2))
        text.replace(at, 1, "\\|");
    return text;
}

void describeType(const ComponentType& type, bool markdown, std::ostream& out) {
    // Defaults are read from a real component that no scene has touched, so they cannot drift from
    // the code. It must live until the last field is written.
    const FreshComponent fresh(type);
    if (markdown) {
        out << "## " << type.name() << "\n\n";
        if (!type.summary().empty()) out << type.summary() << "\n\n";
        if (!type.fields().empty()) {
            out << "| Field | Type | Default | Notes |\n| --- | --- | --- | --- |\n";
            // Only the default and the notes are escaped; field names and type names go out as
            // they are and must hold no bar, or the row would gain a column.
            for (const ComponentType::Field& field : type.fields())
                out << "| `" << field.name << "` | " << field.typeName << " | `"
                    << cell(fieldValueText(field.write(*fresh))) << "` | " << cell(notes(type, field))
                    << " |\n";
            out << '\n';
        }
        if (!type.operations().empty()) out << "Operations: " << operations(type, "`") << ".\n\n";
        if (!type.scenesLoaded().empty()) out << "Loads " << scenes(type, "\"") << " by name.\n\n";
        for (const std::string& line : contacts(type, "\""))
            out << "It " << line << ".\n\n";
        for (const std::string& found : objectsFound(type, "\""))
            out << "It looks for " << found << " in its scene.\n\n";
        // Each Markdown part ends with a blank line of its own, so the caller adds none between
        // types.
        return;
    }
    out << type.name() << '\n';
    if (!type.summary().empty()) out << "  " << type.summary() << '\n';
    for (const ComponentType::Field& field : type.fields()) {
        out << "  field " << field.name << ": " << field.typeName << ", default "
            << fieldValueText(field.write(*fresh));
        if (const std::string more = notes(type, field); !more.empty()) out << "; " << more;
        out << '\n';
    }
    if (!type.operations().empty()) out << "  operations: " << operations(type, "") << '\n';
    if (!type.scenesLoaded().empty()) out << "  loads " << scenes(type, "\"") << " by name\n";
    for (const std::string& line : contacts(type, "\""))
        out << "  " << line << '\n';
    for (const std::string& found : objectsFound(type, "\""))
        out << "  looks for " << found << " in its scene\n";
}

} // namespace

// Returns false only for a name the registry does not know, and then writes nothing, leaving the
// message to the caller.
bool describeComponents(const ComponentRegistry& registry, const std::string& typeName, bool markdown,
                        std::ostream& out) {
    // One type is printed without the page's heading and introduction, which belong to the full
    // list only.
    if (!typeName.empty()) {
        const ComponentType* type = registry.find(typeName);
        if (!type) return false;
        describeType(*type, markdown, out);
        return true;
    }
    if (markdown)
        out << "# Components\n\n"
               "Every component type a scene file may name, with its fields (their type, their default and "
               "what the game needs of them), the operations that buttons, sliders and delayed calls may "
               "call, the scenes it loads and the tags it answers to. This page is written by "
               "`patrol describe --markdown` from the component registry; a test fails when it is out of "
               "date. How scene files give the fields is in `scene-format.md`.\n\n";
    bool first = true;
    for (const auto& [name, type] : registry.types()) {
        // Plain entries end without a blank line, so one is put between them, but not before the
        // first.
        if (!first && !markdown) out << '\n';
        first = false;
        describeType(*type, markdown, out);
    }
    return true;
}

// The parser fills the two values and runs the callback after this function has returned. They are
// therefore shared, and the callback's copies keep them alive; exitCode is held by reference and
// must outlive the parsing.
void addDescribeCommand(CLI::App& app, int& exitCode) {
    auto typeName = std::make_shared<std::string>();
    auto markdown = std::make_shared<bool>(false);
    CLI::App* describe = app.add_subcommand(
        "describe", "List every component type with its fields and operations, or one type");
    describe->add_option("TYPE", *typeName, "The one type to describe");
    describe->add_flag("--markdown", *markdown, "Write Markdown, as docs/components.md holds it");
    describe->callback([typeName, markdown, &exitCode] {
        // Both sets are registered, so built-in and game components can be described alike.
        ComponentRegistry registry;
        registerBuiltinComponents(registry);
        registerGameComponents(registry);
        // Success leaves exitCode as the caller set it; an unknown type sets 2. The message goes
        // to the error stream, so redirected output holds descriptions only.
        if (!describeComponents(registry, *typeName, *markdown, std::cout)) {
            std::cerr << "describe: there is no component type \"" << *typeName << "\""
                      << didYouMean(*typeName, registry.names()) << '\n';
            exitCode = 2;
        }
    });
}

} // namespace patrol

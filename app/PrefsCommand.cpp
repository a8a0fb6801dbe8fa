#include "app/PrefsCommand.h"

#include "engine/sqlite/DataDirectory.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "platform/object/Text.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace patrol {

namespace {

// The number stays text until the chosen action parses it, so that a refusal can quote what was
// typed.
struct PrefsArguments {
    std::string dataDirectory;
    std::string key;
    std::string number;
};

// The tool's own log: the store's reports go to stderr.
class ConsoleLog : public Log {
public:
    void write(LogLevel level, std::string_view text) override {
        std::cerr << (level == LogLevel::Error ? "error: " : "") << text << '\n';
    }
};

// What is not an integer must be a float here: std::get would throw on another alternative.
std::string formatValue(const PreferenceStore::Value& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number) + " (int)";
    // The shortest form, so that what `get` shows, `set-float` stores again exactly.
    return shortestText(std::get<float>(value)) + " (float)";
}

template <typename Number> std::optional<Number> parseWhole(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

// A number, or "inf", "-inf" or "nan".
std::optional<float> parseFloat(const std::string& text) {
    if (text == "inf") return std::numeric_limits<float>::infinity();
    if (text == "-inf") return -std::numeric_limits<float>::infinity();
    if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
    float value = 0;
    if (!parseDecimal(text, value)) return std::nullopt;
    return value;
}

// How long a change waits for a lock that the game (or another tool) holds before the tool gives up.
constexpr std::chrono::milliseconds savePatience{2000};

// The store's reports go to stderr as they come. A command fails (exit 1) when the store cannot be
// read at all, or when a change it asked for is not on disk as the tool exits: a change kept only in
// memory would vanish with the process.
template <typename Action> void withStore(const PrefsArguments& arguments, int& exitCode, Action action) {
    ConsoleLog log;
    auto store =
        SqlitePreferenceStore::open(std::filesystem::path(arguments.dataDirectory) / preferenceFileName, log);
    if (!store->hasReadFile()) {
        exitCode = 1;
        return;
    }
    action(*store);
    store->saveWaiting(savePatience);
    if (store->waiting() > 0) {
        std::cerr << "error: the change was not saved (" << store->health().reason << ")\n";
        exitCode = 1;
    }
}

void usageError(int& exitCode, const std::string& message) {
    std::cerr << "prefs: " << message << '\n';
    exitCode = 2;
}

} // namespace

void addPrefsCommand(CLI::App& app, int& exitCode) {
    auto arguments = std::make_shared<PrefsArguments>();
    arguments->dataDirectory = defaultDataDirectory().string();

    CLI::App* prefs = app.add_subcommand("prefs", "List, read and edit the saved preferences");
    prefs->add_option("--data-dir", arguments->dataDirectory, "Directory that holds the preference store")
        ->capture_default_str();
    prefs->require_subcommand(1);
    // Lets --data-dir follow the action as well as precede it.
    prefs->fallthrough();

    prefs->add_subcommand("list", "Print every entry as KEY = VALUE (TYPE), in key order")
        ->callback([arguments, &exitCode] {
            withStore(*arguments, exitCode, [](SqlitePreferenceStore& store) {
                for (const auto& entry : store.entries())
                    std::cout << entry.key << " = " << formatValue(entry.value) << '\n';
            });
        });

    CLI::App* get = prefs->add_subcommand("get", "Print the value of KEY with its type, or `absent`");
    get->add_option("KEY", arguments->key, "Preference key, matched exactly")->required();
    get->callback([arguments, &exitCode] {
        withStore(*arguments, exitCode, [&](SqlitePreferenceStore& store) {
            // The store reads a missing key as zero, so presence is told from the listing.
            for (const auto& entry : store.entries()) {
                if (entry.key == arguments->key) {
                    std::cout << formatValue(entry.value) << '\n';
                    return;
                }
            }
            std::cout << "absent\n";
        });
    });

    CLI::App* setInt = prefs->add_subcommand("set-int", "Store the whole number N under KEY");
    setInt->add_option("KEY", arguments->key, "Preference key")->required();
    setInt->add_option("N", arguments->number, "Whole number from -2147483648 to 2147483647")->required();
    setInt->callback([arguments, &exitCode] {
        const std::optional<std::int32_t> value = parseWhole<std::int32_t>(arguments->number);
        if (!value) {
            usageError(exitCode,
                       inQuotes(arguments->number) + " is not a whole number from -2147483648 to 2147483647");
            return;
        }
        withStore(*arguments, exitCode,
                  [&](SqlitePreferenceStore& store) { store.setInt(arguments->key, *value); });
    });

    CLI::App* setFloat = prefs->add_subcommand("set-float", "Store the number X under KEY as a float");
    setFloat->add_option("KEY", arguments->key, "Preference key")->required();
    setFloat->add_option("X", arguments->number, "Number such as 0.5, -3, 1e-3, inf or nan")->required();
    setFloat->callback([arguments, &exitCode] {
        const std::optional<float> value = parseFloat(arguments->number);
        if (!value) {
            usageError(exitCode, inQuotes(arguments->number) + " is not a number within the float range");
            return;
        }
        withStore(*arguments, exitCode,
                  [&](SqlitePreferenceStore& store) { store.setFloat(arguments->key, *value); });
    });

    CLI::App* remove = prefs->add_subcommand("delete", "Remove KEY; a missing key is not an error");
    remove->add_option("KEY", arguments->key, "Preference key")->required();
    remove->callback([arguments, &exitCode] {
        withStore(*arguments, exitCode,
                  [&](SqlitePreferenceStore& store) { store.deleteKey(arguments->key); });
    });

    prefs->add_subcommand("reset", "Remove every entry")->callback([arguments, &exitCode] {
        withStore(*arguments, exitCode, [](SqlitePreferenceStore& store) { store.reset(); });
    });
}

} // namespace patrol

/*
 * Builds the ad layer's log lines, each starting with the common prefix, and passes them to
 * Logging::Log. Ad events go from LogSender through admobEventText to LogGAEvent, while the three
 * level methods put their line together from game mode and level number.
 */
#include "ads/Admob_LogHelper.h"

#include "ads/Logging.h"
#include "platform/object/TypeBuilder.h"

#include <string>

namespace patrol {

namespace {
const std::string prefix = "GR >> ";
}

const ComponentType& Admob_LogHelper::componentType() {
    static const ComponentType type =
        TypeBuilder<Admob_LogHelper>("Admob_LogHelper")
            .summary("Writes the ad layer's events through the gated log as \"GR >> \" lines.")
            .build();
    return type;
}

void Admob_LogHelper::LogGAEvent(patrol::Log& to, std::string_view log) {
    // The view is copied into a string first, because it cannot be relied on to join to a string
    // with a plus.
    Logging::Log(to, prefix + std::string(log));
}

void Admob_LogHelper::LogSender(patrol::Log& to, AdmobEvents Log) {
    // In this body Log is the event, hiding the class of that name.
    const std::string_view text = admobEventText(Log);
    if (!text.empty()) LogGAEvent(to, text);
}

void Admob_LogHelper::MissionOrLevelStartedEventLog(patrol::Log& to, std::string_view GameMode,
                                                    std::int32_t LevelNumber) {
    Logging::Log(to,
                 prefix + "LevelStarted_" + std::string(GameMode) + "_Level_" + std::to_string(LevelNumber));
}

void Admob_LogHelper::MissionOrLevelFailEventLog(patrol::Log& to, std::string_view GameMode,
                                                 std::int32_t LevelNumber) {
    // The wording differs from the other two: level 3 ends in _Level_Number_3 here, but in
    // _Level_3 there.
    Logging::Log(to, prefix + "LevelFail_" + std::string(GameMode) + "_Level_Number_" +
                         std::to_string(LevelNumber));
}

void Admob_LogHelper::MissionOrLevelCompletedEventLog(patrol::Log& to, std::string_view GameMode,
                                                      std::int32_t LevelNumber) {
    Logging::Log(to,
                 prefix + "LevelComplete_" + std::string(GameMode) + "_Level_" + std::to_string(LevelNumber));
}

} // namespace patrol

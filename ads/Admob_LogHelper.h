#pragma once

#include "ads/AdmobEvents.h"
#include "platform/object/Component.h"

#include <cstdint>
#include <string_view>

namespace patrol {

class Log;

// Writes the ad layer's events through the gated log, each as "GR >> " and its text. A component
// only so that scenes may carry it; every operation is static and needs no instance.
class Admob_LogHelper : public Component {
public:
    static const ComponentType& componentType();

    static void LogGAEvent(patrol::Log& to, std::string_view log);
    // The event's text, if it has one; events without a text write nothing.
    static void LogSender(patrol::Log& to, AdmobEvents Log);
    static void MissionOrLevelStartedEventLog(patrol::Log& to, std::string_view GameMode,
                                              std::int32_t LevelNumber);
    static void MissionOrLevelFailEventLog(patrol::Log& to, std::string_view GameMode,
                                           std::int32_t LevelNumber);
    static void MissionOrLevelCompletedEventLog(patrol::Log& to, std::string_view GameMode,
                                                std::int32_t LevelNumber);
};

} // namespace patrol

#pragma once

#include <string_view>

namespace patrol {

class Log;

// The ad layer's gated log: one info line per event, silenced by the ad manager's switch
// (AdmobAdsManager::Logs). Lines written before the manager exists are never silenced.
class Logging {
public:
    // `to` is the platform log; there is no process-wide one to reach.
    static void Log(patrol::Log& to, std::string_view message);
};

} // namespace patrol

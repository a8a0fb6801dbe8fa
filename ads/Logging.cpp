/*
 * Passes a message to the platform log unless AdmobAdsManager::Logs is set.
 */
#include "ads/Logging.h"

#include "ads/AdmobAdsManager.h"
#include "platform/services/Log.h"

namespace patrol {

void Logging::Log(patrol::Log& to, std::string_view message) {
    if (!AdmobAdsManager::Logs) to.info(message);
}

} // namespace patrol

/*
 * Calls a list of AdmobAdsManager methods on the one live manager, or logs a single line when
 * there is none.
 */
#include "ads/AdRequests.h"

#include "platform/object/Runtime.h"
#include "platform/services/Log.h"

#include <string>

namespace patrol {

void requestAds(Runtime& runtime, std::string_view set, std::initializer_list<AdManagerCall> requests) {
    AdmobAdsManager* manager = AdmobAdsManager::Instance.get();
    if (!manager) {
        runtime.log().info("no ad manager in this run: " + std::string(set) + " not requested");
        return;
    }
    // An empty list makes no call and logs nothing.
    for (AdManagerCall request : requests)
        (manager->*request)();
}

} // namespace patrol

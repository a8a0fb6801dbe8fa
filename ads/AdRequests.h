#pragma once

#include "ads/AdmobAdsManager.h"

#include <initializer_list>
#include <string_view>

namespace patrol {

class Runtime;

using AdManagerCall = void (AdmobAdsManager::*)();

// A scene controller's fire-and-forget requests on AdmobAdsManager::Instance, made in the order
// given. A run with no ad manager (one that starts past the first scene) requests nothing, and one
// info line names the set that was skipped.
void requestAds(Runtime& runtime, std::string_view set, std::initializer_list<AdManagerCall> requests);

} // namespace patrol

/*
 * Adds the ad layer's component types to the registry passed in, so that scene files can name
 * them; a new ad component needs its own add call here to be found that way.
 */
#include "ads/AdsComponents.h"

#include "ads/AdCallBack.h"
#include "ads/AdmobAdsManager.h"
#include "ads/Admob_LogHelper.h"
#include "ads/AdsController.h"
#include "ads/Adsinter.h"
#include "ads/GDPRController.h"
#include "ads/LoadingAds.h"
#include "ads/bannerleft.h"
#include "platform/object/ComponentType.h"

namespace patrol {

void registerAdsComponents(ComponentRegistry& registry) {
    registry.add<AdmobAdsManager>();
    registry.add<LoadingAds>();
    registry.add<Admob_LogHelper>();
    registry.add<GDPRController>();
    registry.add<AdCallBack>();
    registry.add<AdsController>();
    registry.add<Adsinter>();
    registry.add<bannerleft>();
}

} // namespace patrol

/*
 * Pairs each member of the ad identifier record with a field name on the builder.
 */
#include "ads/ADMobID.h"

namespace patrol {

// Each string repeats its member's spelling, Intersitial included, but the compiler checks only
// the member pointer. Renaming a member leaves its string as it was, and a new member stays
// undescribed until it gets a line here.
void ADMobID::describe(RecordBuilder<ADMobID>& builder) {
    builder.field("OrvixId", &ADMobID::OrvixId)
        .field("Orvix_Interstitial_ID", &ADMobID::Orvix_Interstitial_ID)
        .field("Orvix_RewardedVideo", &ADMobID::Orvix_RewardedVideo)
        .field("AdmobAPPID", &ADMobID::AdmobAPPID)
        .field("Intersitial", &ADMobID::Intersitial)
        .field("SmallBanner_L_High_Ecpm", &ADMobID::SmallBanner_L_High_Ecpm)
        .field("SmallBanner_R_High_Ecpm", &ADMobID::SmallBanner_R_High_Ecpm)
        .field("SmallBannerBottom_L_High_Ecpm", &ADMobID::SmallBannerBottom_L_High_Ecpm)
        .field("SmallBannerBottom_L_Medium_Ecpm", &ADMobID::SmallBannerBottom_L_Medium_Ecpm)
        .field("MediumBanner_High_Ecpm", &ADMobID::MediumBanner_High_Ecpm)
        .field("RewardedVideo", &ADMobID::RewardedVideo)
        .field("RewardedInt", &ADMobID::RewardedInt)
        .field("appOpenAdOrientation", &ADMobID::appOpenAdOrientation)
        .field("appOpenId", &ADMobID::appOpenId);
}

} // namespace patrol

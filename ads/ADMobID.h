#pragma once

#include "platform/object/FieldCodec.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace patrol {

// One set of ad unit identifiers, set in the editor (a live set and a test set ship with the game).
struct ADMobID {
    static constexpr std::string_view recordName = "ADMobID";
    static void describe(RecordBuilder<ADMobID>& builder);

    std::string OrvixId;
    std::string Orvix_Interstitial_ID;
    std::string Orvix_RewardedVideo;
    std::string AdmobAPPID; // the SDK reads the application id from the build, not from here
    std::string Intersitial;
    std::string SmallBanner_L_High_Ecpm;
    std::string SmallBanner_R_High_Ecpm;
    std::string SmallBannerBottom_L_High_Ecpm;
    std::string SmallBannerBottom_L_Medium_Ecpm;
    std::string MediumBanner_High_Ecpm;
    std::string RewardedVideo;
    std::string RewardedInt;
    std::int32_t appOpenAdOrientation = 0; // the engine's screen orientation, sent with app-open requests
    std::string appOpenId;
};

} // namespace patrol

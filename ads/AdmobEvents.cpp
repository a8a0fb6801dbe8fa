/*
 * Turns an event number into the text that the log gets for it. The lookup goes by position alone,
 * so the enum's values and the table have to keep the same order. An empty result means that there
 * is nothing to write: Admob_LogHelper::LogSender relies on this and skips the event, whether it
 * has no text or its number is out of range.
 */
#include "ads/AdmobEvents.h"

#include <array>

namespace patrol {

// Up to 85 the rows run in threes, H, M and L, within each family, after the two rows at the start
// and apart from the empty rows 74 to 76. A row is therefore the family's first row, plus three
// for each earlier step, plus the tier: the AB family starts at 23, so its second step, ShowCall,
// in tier M is 23 + 3 + 1 = 27. From 86 on the rows are grouped by tier instead: Displayed, Closed
// and an empty one for H, then for M, then for L.
std::string_view admobEventText(AdmobEvents event) {
    // In value order; the reward events have no text.
    static constexpr std::array<std::string_view, admobEventCount> texts{
        "AdmobInitializing",             // 0
        "AdmobInitialized",              // 1
        "Admob_iAd_LoadRequest_H_Ecpm",  // 2
        "Admob_iAd_LoadRequest_M_Ecpm",  // 3
        "Admob_iAd_LoadRequest_L_Ecpm",  // 4
        "Admob_iAd_ShowCall_H_Ecpm",     // 5
        "Admob_iAd_ShowCall_M_Ecpm",     // 6
        "Admob_iAd_ShowCall_L_Ecpm",     // 7
        "Admob_iAd_WillDisplay_H_Ecpm",  // 8
        "Admob_iAd_WillDisplay_M_Ecpm",  // 9
        "Admob_iAd_WillDisplay_L_Ecpm",  // 10
        "Admob_iAd_Displayed_H_Ecpm",    // 11
        "Admob_iAd_Displayed_M_Ecpm",    // 12
        "Admob_iAd_Displayed_L_Ecpm",    // 13
        "Admob_iAd_NoInventery_H_Ecpm",  // 14
        "Admob_iAd_NoInventery_M_Ecpm",  // 15
        "Admob_iAd_NoInventery_L_Ecpm",  // 16
        "Admob_iAd_Closed_H_Ecpm",       // 17
        "Admob_iAd_Closed_M_Ecpm",       // 18
        "Admob_iAd_Closed_L_Ecpm",       // 19
        "Admob_iAd_Loaded_H_Ecpm",       // 20
        "Admob_iAd_Loaded_M_Ecpm",       // 21
        "Admob_iAd_Loaded_L_Ecpm",       // 22
        "Admob_AB_LoadRequest_H_Ecpm",   // 23
        "Admob_AB_LoadRequest_M_Ecpm",   // 24
        "Admob_AB_LoadRequest_L_Ecpm",   // 25
        "Admob_AB_ShowCall_H_Ecpm",      // 26
        "Admob_AB_ShowCall_M_Ecpm",      // 27
        "Admob_AB_ShowCall_L_Ecpm",      // 28
        "Admob_AB_Loaded_H_Ecpm",        // 29
        "Admob_AB_Loaded_M_Ecpm",        // 30
        "Admob_AB_Loaded_L_Ecpm",        // 31
        "Admob_AB_Displayed_H_Ecpm",     // 32
        "Admob_AB_Displayed_M_Ecpm",     // 33
        "Admob_AB_Displayed_L_Ecpm",     // 34
        "Admob_AB_NoInventory_H_Ecpm",   // 35
        "Admob_AB_NoInventory_M_Ecpm",   // 36
        "Admob_AB_NoInventory_L_Ecpm",   // 37
        "Admob_MB_LoadRequest_H_Ecpm",   // 38
        "Admob_MB_LoadRequest_M_Ecpm",   // 39
        "Admob_MB_LoadRequest_L_Ecpm",   // 40
        "Admob_MB_ShowCall_H_Ecpm",      // 41
        "Admob_MB_ShowCall_M_Ecpm",      // 42
        "Admob_MB_ShowCall_L_Ecpm",      // 43
        "Admob_MB_Loaded_H_Ecpm",        // 44
        "Admob_MB_Loaded_M_Ecpm",        // 45
        "Admob_MB_Loaded_L_Ecpm",        // 46
        "Admob_MB_Displayed_H_Ecpm",     // 47
        "Admob_MB_Displayed_M_Ecpm",     // 48
        "Admob_MB_Displayed_L_Ecpm",     // 49
        "Admob_MB_NoInventory_H_Ecpm",   // 50
        "Admob_MB_NoInventory_M_Ecpm",   // 51
        "Admob_MB_NoInventory_L_Ecpm",   // 52
        "Admob_rAd_LoadRequest_H_Ecpm",  // 53
        "Admob_rAd_LoadRequest_M_Ecpm",  // 54
        "Admob_rAd_LoadRequest_L_Ecpm",  // 55
        "Admob_rAd_ShowCall_H_Ecpm",     // 56
        "Admob_rAd_ShowCall_M_Ecpm",     // 57
        "Admob_rAd_ShowCall_L_Ecpm",     // 58
        "Admob_rAd_WillDisplay_H_Ecpm",  // 59
        "Admob_rAd_WillDisplay_M_Ecpm",  // 60
        "Admob_rAd_WillDisplay_L_Ecpm",  // 61
        "Admob_rAd_Displayed_H_Ecpm",    // 62
        "Admob_rAd_Displayed_M_Ecpm",    // 63
        "Admob_rAd_Displayed_L_Ecpm",    // 64
        "Admob_rAd_NoInventery_H_Ecpm",  // 65
        "Admob_rAd_NoInventery_M_Ecpm",  // 66
        "Admob_rAd_NoInventery_L_Ecpm",  // 67
        "Admob_rAd_Closed_H_Ecpm",       // 68
        "Admob_rAd_Closed_M_Ecpm",       // 69
        "Admob_rAd_Closed_L_Ecpm",       // 70
        "Admob_rAd_Loaded_H_Ecpm",       // 71
        "Admob_rAd_Loaded_M_Ecpm",       // 72
        "Admob_rAd_Loaded_L_Ecpm",       // 73
        "",                              // 74
        "",                              // 75
        "",                              // 76
        "Admob_riAd_LoadRequest_H_Ecpm", // 77
        "Admob_riAd_LoadRequest_M_Ecpm", // 78
        "Admob_riAd_LoadRequest_L_Ecpm", // 79
        "Admob_riAd_ShowCall_H_Ecpm",    // 80
        "Admob_riAd_ShowCall_M_Ecpm",    // 81
        "Admob_riAd_ShowCall_L_Ecpm",    // 82
        "Admob_riAd_NoInventery_H_Ecpm", // 83
        "Admob_riAd_NoInventery_M_Ecpm", // 84
        "Admob_riAd_NoInventery_L_Ecpm", // 85
        "Admob_riAd_Displayed_H_Ecpm",   // 86
        "Admob_riAd_Closed_H_Ecpm",      // 87
        "",                              // 88
        "Admob_riAd_Displayed_M_Ecpm",   // 89
        "Admob_riAd_Closed_M_Ecpm",      // 90
        "",                              // 91
        "Admob_riAd_Displayed_L_Ecpm",   // 92
        "Admob_riAd_Closed_L_Ecpm",      // 93
        "",                              // 94
    };
    // A row inserted or removed in the middle of the table shifts the text of each later event.
    // Too many rows for admobEventCount do not compile, but too few do, and the places left at the
    // end are then empty texts.
    const auto value = static_cast<std::int32_t>(event);
    // A cast can give the enum a number that has no row. Negative values must be turned away
    // before the conversion to size_t, where -1 would become a huge index; admobEventCount itself
    // is out too, as the last row is one below it.
    if (value < 0 || value >= admobEventCount) return {};
    // The view points at a string literal, so it stays valid after the call and callers may keep
    // it.
    return texts[static_cast<std::size_t>(value)];
}

} // namespace patrol

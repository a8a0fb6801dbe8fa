/*
 * Keeps one shared choice of controller type and converts types to and from text, using the
 * enumerator's value as the index into the name table.
 */
#include "kits/vehicle/MobileControllerType.h"

#include "platform/object/ProcessState.h"

#include <array>

namespace patrol {

namespace {
ProcessWide<MobileControllerType> chosen{MobileControllerType::TouchScreen};
constexpr std::array<std::string_view, 3> names{"touch-screen", "gyro", "steering-wheel"};
} // namespace

MobileControllerType mobileControllerType() {
    return chosen;
}

void setMobileControllerType(MobileControllerType type) {
    chosen = type;
}

std::string_view mobileControllerTypeName(MobileControllerType type) {
    // The index is not checked, so the type's value must be below 3.
    return names[static_cast<std::size_t>(type)];
}

std::optional<MobileControllerType> mobileControllerTypeNamed(std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<MobileControllerType>(i);
    // The match is exact, capitals included: "Gyro" gives no value.
    return std::nullopt;
}

} // namespace patrol

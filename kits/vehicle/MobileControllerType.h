#pragma once

#include <optional>
#include <string_view>

namespace patrol {

// Which on-screen control drives the vehicles: touch buttons, tilting the device, or a steering
// wheel. One choice for the whole process (process state), as the menu and the gameplay scene set
// it; it holds for every vehicle from then on and survives scene loads. A fresh process starts on
// touch buttons.
enum class MobileControllerType { TouchScreen, Gyro, SteeringWheel };

MobileControllerType mobileControllerType();
void setMobileControllerType(MobileControllerType type);

// "touch-screen", "gyro", "steering-wheel": how logs and scenarios name the choice.
std::string_view mobileControllerTypeName(MobileControllerType type);
std::optional<MobileControllerType> mobileControllerTypeNamed(std::string_view name);

} // namespace patrol

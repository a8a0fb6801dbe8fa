#pragma once

#include "support/JsonList.h"

#include <nlohmann/json.hpp>
#include <string>

namespace patrol::test {

// The front end's controllers in one small scene, every screen active so that each starts in the
// first frame:
//   "Menu"      the main menu: panels "Panels/P0".."P6" (P0 shown), indicators "Indicators/Touch"
//               (shown), "Tilt", "Steering", sliders "Sound" and "MusicSlider", the sources
//               "MenuMusic" and "MenuClick", coin labels "Coins/A" and "Coins/B", and link settings
//               whose identifiers need encoding;
//   "Vehicles"  the vehicle screen: vehicles V0..V3 with specs S0..S3 priced 0, 500, 1000, 1500,
//               messages "NotEnough" and "Bought", "Buy", "Select", labels "Coins" and "Price";
//   "Levels"    the level screen: buttons L0..L3, locked, each with its lock marker "Lock" as first
//               child, and the loading indicator "Loading".
inline nlohmann::json frontEndScene() {
    using nlohmann::json;
    const auto node = [](const std::string& name, json components, bool active = true,
                         json children = json::array()) {
        return json{{"name", name},
                    {"active", active},
                    {"components", asList(std::move(components))},
                    {"children", asList(std::move(children))}};
    };
    const auto label = [](const std::string& text) { return json{{"type", "Label"}, {"text", text}}; };
    const auto source = [] {
        return json{{"type", "AudioSource"}, {"clip", {{"name", "Clip"}, {"length", 1}}}};
    };
    const auto slider = [&](const std::string& name, const std::string& operation) {
        return node(name, {{{"type", "Slider"},
                            {"onValueChanged", {{{"target", "Menu"}, {"call", "Maimenu." + operation}}}}}});
    };

    json panels = json::array(), vehicles = json::array(), levels = json::array();
    for (int i = 0; i < 7; ++i)
        panels.push_back(node("P" + std::to_string(i), json::array(), i == 0));
    for (int i = 0; i < 4; ++i) {
        vehicles.push_back(node("V" + std::to_string(i), json::array(), i == 0));
        vehicles.push_back(node("S" + std::to_string(i), json::array(), i == 0));
        levels.push_back(node("L" + std::to_string(i), {{{"type", "Button"}, {"interactable", false}}}, true,
                              {node("Lock", json::array())}));
    }
    for (const char* name : {"NotEnough", "Bought", "Buy", "Select"})
        vehicles.push_back(node(name, json::array(), false));
    vehicles.push_back(node("Coins", {label("")}));
    vehicles.push_back(node("Price", {label("")}));
    vehicles.push_back(node("Music", {source()}));
    vehicles.push_back(node("Click", {source()}));
    levels.push_back(node("Loading", json::array(), false));

    const json menu = {
        {"type", "Maimenu"},
        {"Panels",
         {"Panels/P0", "Panels/P1", "Panels/P2", "Panels/P3", "Panels/P4", "Panels/P5", "Panels/P6"}},
        {"control", {"Indicators/Touch", "Indicators/Tilt", "Indicators/Steering"}},
        {"soundSlider", "Sound"},
        {"musicslider", "MusicSlider"},
        {"music", "MenuMusic"},
        {"clicksound", "MenuClick"},
        {"TotalCoins", {"Coins/A", "Coins/B"}},
        {"privacyPolicyUrl", "https://example.com/privacy"},
        {"storeUrl", "https://store.example"},
        {"developerId", "Patrol & Sons"},
        {"siblingGameId", "com.example.tow truck"}};
    const json vehicleScreen = {{"type", "VehicleSelectionN"},
                                {"Panel", {"Vehicles/NotEnough", "Vehicles/Bought"}},
                                {"Vehicle", {"Vehicles/V0", "Vehicles/V1", "Vehicles/V2", "Vehicles/V3"}},
                                {"Spec", {"Vehicles/S0", "Vehicles/S1", "Vehicles/S2", "Vehicles/S3"}},
                                {"VehiclePrice", {0, 500, 1000, 1500}},
                                {"buyButton", "Vehicles/Buy"},
                                {"selectButton", "Vehicles/Select"},
                                {"totalCoins", "Vehicles/Coins"},
                                {"price", "Vehicles/Price"},
                                {"music", "Vehicles/Music"},
                                {"sound", "Vehicles/Click"}};
    const json levelScreen = {{"type", "LevelSelection"},
                              {"LevelButton", {"Levels/L0", "Levels/L1", "Levels/L2", "Levels/L3"}},
                              {"Loading", "Levels/Loading"}};

    return {
        {"objects",
         {node("Menu", {menu}), node("Panels", json::array(), true, panels),
          node("Indicators", json::array(), true,
               {node("Touch", json::array()), node("Tilt", json::array(), false),
                node("Steering", json::array(), false)}),
          slider("Sound", "GameSound"), slider("MusicSlider", "Gamemuisc"), node("MenuMusic", {source()}),
          node("MenuClick", {source()}),
          node("Coins", json::array(), true, {node("A", {label("")}), node("B", {label("")})}),
          node("Vehicles", {vehicleScreen}, true, vehicles), node("Levels", {levelScreen}, true, levels)}}};
}

} // namespace patrol::test

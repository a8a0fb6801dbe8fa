// "Did you mean" names the known name a slip most likely meant, and looks no further than names a
// slip could have made: of about the same length, no longer than a person types.
#include "platform/object/NameSuggestion.h"

#include <gtest/gtest.h>

namespace patrol::test {
namespace {

struct Slip {
    const char* name;
    std::string wanted;
    std::string suggested;
};

TEST(NameSuggestion, ASlipGetsTheNameItMeantAndNothingElseDoes) {
    const std::string longName(maxSuggestedLength, 'g');
    const std::vector<std::string> known = {"Gameplay", "GamePlay2", "Label", longName};
    const Slip slips[] = {
        {"two letters swapped", "Gameplya", "Gameplay"},
        {"a letter left out", "Gmeplay", "Gameplay"},
        {"as many letters added as a third of the name", "Gaammeplay", "Gameplay"},
        {"only the case differs", "LABEL", "Label"},
        {"a name of two letters", "Lb", ""},
        {"as long as a person types, one letter changed", longName.substr(1) + "h", longName},
        {"longer than a person types", longName + "g", ""},
        {"a hundred kilobytes", std::string(100000, 'g'), ""},
    };
    for (const Slip& slip : slips)
        EXPECT_EQ(closestName(slip.wanted, known), slip.suggested) << slip.name;
}

} // namespace
} // namespace patrol::test

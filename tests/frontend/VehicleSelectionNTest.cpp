/*
 * Tests the vehicle shop screen by opening the front-end scene, stepping through four vehicles and
 * buying them. VehicleScreen reads labels, sounds and visible objects, and its goTo and
 * expectShowing helpers carry most of the set-up and checking. The current position lives in the
 * static VehicleSelectionN::_index, which outlasts a scene, so the screen has to reset it whenever
 * it is shown. Ownership and balance live in the preference store under "Vehicle" + n and
 * "TotalCash", and are written before the scene opens.
 */
#include "frontend/VehicleSelectionN.h"

#include "FrontEndWorld.h"

namespace patrol::test {
namespace {

class VehicleScreen : public FrontEndTest {
protected:
    VehicleSelectionN& screen() { return component<VehicleSelectionN>("Vehicles"); }
    std::string price() { return component<Label>("Vehicles/Price").text; }
    std::string coins() { return component<Label>("Vehicles/Coins").text; }
    AudioSource& click() { return component<AudioSource>("Vehicles/Click"); }
    // Only the model and the data sheet of `index` are shown.
    void expectShowing(int index) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(shown("Vehicles/V" + std::to_string(i)), i == index) << "vehicle " << i;
            EXPECT_EQ(shown("Vehicles/S" + std::to_string(i)), i == index) << "spec " << i;
        }
    }
    // Moves only to the right: a target below the current position leaves the screen where it is.
    // The target must not exceed 3, because Right stops there and the loop would never end.
    void goTo(int index) {
        while (VehicleSelectionN::_index < index)
            screen().Right();
    }
};

// Preferences that were never written read as zero, which is why both sounds are silent and the
// balance is 0. Vehicle 0 is the exception: opening the screen records it as owned, and an owned
// vehicle shows a price of 0.
TEST_F(VehicleScreen, AFreshInstallOwnsVehicle0AndShowsItFreeWithSilentSounds) {
    VehicleSelectionN::_index = 2; // left over from an earlier visit
    tw.world.setTimeScale(0);
    open();
    EXPECT_EQ(VehicleSelectionN::_index, 0);
    EXPECT_EQ(tw.world.clock().timeScale, 1.0f);
    EXPECT_EQ(tw.headless.device().screenSleepTimeout(), Device::neverSleep);
    EXPECT_EQ(store().getInt("Vehicle0"), 1);
    expectShowing(0);
    EXPECT_EQ(price(), "0");
    EXPECT_EQ(coins(), "0");
    EXPECT_TRUE(shown("Vehicles/Select"));
    EXPECT_FALSE(shown("Vehicles/Buy"));
    EXPECT_EQ(component<AudioSource>("Vehicles/Music").volume, 0.0f) << "\"Music\" is never written";
    EXPECT_EQ(click().volume, 0.0f) << "\"Sound\" is never written";
}

// The screen is a panel: hidden and shown again without a scene load, it still starts over.
TEST_F(VehicleScreen, ShowingTheScreenAgainStartsOverAtVehicle0) {
    open();
    goTo(2);
    expectShowing(2);
    EXPECT_FALSE(shown("Vehicles/Select")) << "vehicle 2 is not owned";
    // Hiding and showing happens without a frame in between, so the reset must take place as the
    // object becomes active.
    tw.object("Vehicles").setActive(false);
    tw.object("Vehicles").setActive(true);
    EXPECT_EQ(VehicleSelectionN::_index, 0);
    expectShowing(0);
    EXPECT_TRUE(shown("Vehicles/Select"));
}

// Stepping stops at both ends, and still refreshes the screen and plays the button sound.
struct Step {
    const char* name;
    int from;
    void (VehicleSelectionN::*press)();
    int to;
    // The label's text after the press; vehicle 0 reads "0" because it is owned from the start.
    const char* price;
};
void PrintTo(const Step& c, std::ostream* out) {
    *out << c.name;
}

class VehicleSteps : public VehicleScreen, public ::testing::WithParamInterface<Step> {};

TEST_P(VehicleSteps, LeftAndRightMoveOneVehicleWithinTheRange) {
    const Step& step = GetParam();
    open();
    goTo(step.from);
    // Reaching the starting position already played the sound, so it is stopped here; only the
    // press under test can start it again.
    click().stop();
    // With both buttons hidden by hand, either one showing afterwards proves a refresh. This
    // matters at the two ends, where the index stays the same.
    tw.object("Vehicles/Buy").setActive(false);
    tw.object("Vehicles/Select").setActive(false);
    (screen().*step.press)();
    EXPECT_EQ(VehicleSelectionN::_index, step.to);
    expectShowing(step.to);
    EXPECT_EQ(price(), step.price);
    EXPECT_TRUE(shown("Vehicles/Buy") || shown("Vehicles/Select")) << "refreshed";
    EXPECT_TRUE(click().isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Steps, VehicleSteps,
                         ::testing::Values(Step{"LeftAtTheFirst", 0, &VehicleSelectionN::Left, 0, "0"},
                                           Step{"RightAtTheFirst", 0, &VehicleSelectionN::Right, 1, "500"},
                                           Step{"LeftInside", 2, &VehicleSelectionN::Left, 1, "500"},
                                           Step{"RightAtTheLast", 3, &VehicleSelectionN::Right, 3, "1500"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A purchase of the vehicle shown, with the balance given.
struct Purchase {
    const char* name;
    int vehicle;
    int balance;
    bool bought;
};
void PrintTo(const Purchase& c, std::ostream* out) {
    *out << c.name;
}

class VehiclePurchases : public VehicleScreen, public ::testing::WithParamInterface<Purchase> {};

// The price itself is enough: 500 coins buy vehicle 1 and leave 0, while 499 buy nothing. With
// 2000 coins vehicle 3, at 1500, leaves 500.
TEST_P(VehiclePurchases, ABalanceOfAtLeastThePriceBuysAndLessShowsTheMessageAndChangesNothing) {
    const Purchase& purchase = GetParam();
    store().setInt("TotalCash", purchase.balance);
    open();
    goTo(purchase.vehicle);
    screen().Buy();
    // Taken from the component, so the expected balance follows the price the screen itself works
    // with.
    const int cost = screen().VehiclePrice[static_cast<std::size_t>(purchase.vehicle)];
    const int balance = purchase.bought ? purchase.balance - cost : purchase.balance;
    const std::string key = "Vehicle" + std::to_string(purchase.vehicle);
    EXPECT_EQ(store().getInt("TotalCash"), balance);
    EXPECT_EQ(store().getInt(key), purchase.bought ? 1 : 0);
    EXPECT_EQ(shown("Vehicles/Bought"), purchase.bought);
    EXPECT_EQ(shown("Vehicles/NotEnough"), !purchase.bought);
    EXPECT_EQ(shown("Vehicles/Select"), purchase.bought);
    EXPECT_EQ(shown("Vehicles/Buy"), !purchase.bought);
    EXPECT_EQ(price(), purchase.bought ? "0" : std::to_string(cost));
    EXPECT_EQ(coins(), std::to_string(balance));
    EXPECT_TRUE(click().isPlaying());

    // One Ok must clear whichever of the two messages the purchase brought up.
    screen().Ok();
    EXPECT_FALSE(shown("Vehicles/Bought"));
    EXPECT_FALSE(shown("Vehicles/NotEnough"));
}

INSTANTIATE_TEST_SUITE_P(Balances, VehiclePurchases,
                         ::testing::Values(Purchase{"ExactlyThePrice", 1, 500, true},
                                           Purchase{"OneCoinLess", 1, 499, false},
                                           Purchase{"MoreThanThePrice", 3, 2000, true},
                                           Purchase{"NoCoins", 3, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Vehicle 0 is owned through the opening of the screen and vehicle 2 through the store, so both
// ways of owning are covered. The absence of both messages means that the press counts neither as
// a sale nor as a lack of coins.
TEST_F(VehicleScreen, BuyOnAnOwnedVehicleChangesNothingAndShowsNoMessage) {
    store().setInt("TotalCash", 5000);
    store().setInt("Vehicle2", 1);
    open();
    // Ascending order is needed, since goTo cannot step back.
    for (int vehicle : {0, 2}) {
        goTo(vehicle);
        screen().Buy();
        EXPECT_EQ(store().getInt("TotalCash"), 5000) << "vehicle " << vehicle;
        EXPECT_FALSE(shown("Vehicles/Bought"));
        EXPECT_FALSE(shown("Vehicles/NotEnough"));
        EXPECT_TRUE(shown("Vehicles/Select"));
    }
}

TEST_F(VehicleScreen, ANegativePriceInTheSceneIsNeverSold) {
    // Chosen just below the largest 32-bit int, 2147483647. Subtracting a price of -100 would give
    // 2147483700, which is 53 too many and overflows.
    store().setInt("TotalCash", 2147483600);
    open();
    // Changed on the live component after opening; the step to the right then brings up vehicle 1
    // with this price.
    screen().VehiclePrice[1] = -100;
    screen().Right();
    screen().Buy();
    EXPECT_EQ(store().getInt("TotalCash"), 2147483600);
    EXPECT_EQ(store().getInt("Vehicle1"), 0);
}

} // namespace
} // namespace patrol::test

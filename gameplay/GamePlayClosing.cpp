// How a level ends: the progress counter, the level's closing sequence and the level-complete
// sequence that stores the progress key.

#include "frontend/LevelSelection.h"
#include "frontend/PreferenceKeys.h"
#include "gameplay/GamePlay.h"
#include "gameplay/ThirdPPerson.h"
#include "platform/object/Runtime.h"
#include "platform/services/PreferenceStore.h"

#include <algorithm>
#include <array>

namespace patrol {

namespace {

// A level closed by its progress counter: the count that closes it, the wait after the on-foot
// controls go, and the closing cut-scene with its wait, if it has one.
struct Closing {
    int level;
    int target;
    double firstWait;
    int cutScene = -1;
    double cutSceneWait = 0;
};

// Levels 4 and 7 have no row: the car's chase and ambush sequences complete them.
constexpr std::array<Closing, 8> closings{{
    {0, 3, 5},
    {1, 2, 4},
    {2, 3, 1, 9, 5},
    {3, 3, 0.8, 4, 4},
    {5, 3, 1, 8, 5},
    {6, 3, 4},
    {8, 3, 4},
    {9, 2, 4},
}};

const Closing* closingOf(int level) {
    const auto row = std::find_if(closings.begin(), closings.end(),
                                  [level](const Closing& closing) { return closing.level == level; });
    return row == closings.end() ? nullptr : &*row;
}

} // namespace

void GamePlay::count() {
    ++mee;
}

// The latch makes a level close at most once per scene load; a counter that has passed the target
// without a frame seeing it there never closes the level.
void GamePlay::checkClosing() {
    const Closing* closing = closingOf(LevelSelection::LevelNo);
    if (!closing || mee != closing->target || me != 0) return;
    me = 1;
    startSequence("Dly", Dly(closing->level));
}

Sequence GamePlay::Dly(int level) {
    const Closing& closing = *closingOf(level);
    ThirdPPerson* holder = instanceOf(ThirdPPerson::instance);
    // Level 5 takes the officer and the first vehicle, whichever was chosen, off the scene first.
    if (level == 5) {
        if (holder) {
            holder->hide(holder->PlayerChacter, 0);
            holder->hide(holder->PlayerChacter, 1);
        }
        hide(players, 0);
    }
    if (holder) {
        holder->hide(holder->Canvas);
        holder->hide(holder->uicanvas);
    }
    if (level == 3) {
        hide(mengo, 0);
        hide(mengo, 1);
    }
    co_await waitSeconds(closing.firstWait);
    if (closing.cutScene >= 0) {
        hide(lvlthings, level);
        show(cutSceen, closing.cutScene);
        co_await waitSeconds(closing.cutSceneWait);
        // Level 3's closing cut-scene stays up behind the complete panel.
        if (level != 3) hide(cutSceen, closing.cutScene);
    }
    show(Drvcaanvas);
    Complete();
}

void GamePlay::Complete() {
    startSequence("Comp", Comp());
}

Sequence GamePlay::Comp() {
    hide(blackpanel);
    hide(UI);
    show(Victery);
    co_await waitSeconds(2);
    hide(Victery);
    show(CompletePanel);
    makeEndPanelAdSet();
    // Completing a level pays no coins; the key unlocks the level's button on the level screen.
    runtime().preferences().setInt(levelKey(LevelSelection::LevelNo), 1);
}

} // namespace patrol

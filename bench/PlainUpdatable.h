#pragma once

#include <memory>

namespace patrol::bench {

// The cheapest way C++ has of giving many objects a frame update: a virtual call on each. The
// derived class lives in another file, as the game's components do for the frame loop, so that the
// loop makes real indirect calls rather than ones the compiler has guessed and inlined.
class PlainUpdatable {
public:
    virtual ~PlainUpdatable() = default;
    virtual void frameUpdate() = 0;
    virtual float total() const = 0;
};

// Adds 1 to its total in each frame update, as the benchmark's component does.
std::unique_ptr<PlainUpdatable> makePlainAccumulator();

} // namespace patrol::bench

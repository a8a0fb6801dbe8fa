/*
 * Keeps the accumulator's type private to this source file, so callers reach it through the base
 * class's virtual calls and free it through the virtual destructor.
 */
#include "bench/PlainUpdatable.h"

namespace patrol::bench {

namespace {
class PlainAccumulator final : public PlainUpdatable {
public:
    void frameUpdate() override { m_total += m_step; }
    float total() const override { return m_total; }

private:
    float m_step = 1.0f;
    float m_total = 0.0f;
};
} // namespace

std::unique_ptr<PlainUpdatable> makePlainAccumulator() {
    return std::make_unique<PlainAccumulator>();
}

} // namespace patrol::bench

#pragma once

#include "platform/object/Sequence.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace patrol {

// The waits of one length, first in first out: in the order they began, which is also the order
// of their deadlines. Each wait keeps its position, counted from the first wait the queue ever
// held, for as long as it is queued, so that a sequence that ends while waiting is struck out in
// place. A ring buffer: it grows to its peak and then never allocates.
class WaitQueue {
public:
    struct Wait {
        double deadline;                  // scaled seconds
        std::uint64_t sinceFrame;         // the frame in which it began
        std::uint64_t order;              // when it began, counted over the waits of every queue
        Sequence::promise_type* sequence; // null once that sequence has ended
    };

    explicit WaitQueue(double seconds) : m_seconds(seconds), m_slots(16) {}

    // The length of its waits; an empty queue may be given another.
    double seconds() const { return m_seconds; }
    void setSeconds(double seconds) { m_seconds = seconds; }

    bool empty() const { return m_first == m_end; }
    Wait& first() { return at(m_first); }
    Wait takeFirst() { return at(m_first++); }
    // Returns the wait's position.
    std::uint64_t push(const Wait& wait) {
        if (m_end - m_first > m_mask) grow();
        at(m_end) = wait;
        return m_end++;
    }

    // Positions of the queued waits: firstPosition() up to endPosition().
    std::uint64_t firstPosition() const { return m_first; }
    std::uint64_t endPosition() const { return m_end; }
    Wait& at(std::uint64_t position) { return m_slots[position & m_mask]; }

private:
    void grow() {
        std::vector<Wait> larger(2 * m_slots.size());
        const std::uint64_t mask = larger.size() - 1;
        for (std::uint64_t position = m_first; position != m_end; ++position)
            larger[position & mask] = at(position);
        m_slots = std::move(larger);
        m_mask = mask;
    }

    double m_seconds;
    std::vector<Wait> m_slots; // its length is a power of two
    std::uint64_t m_mask = m_slots.size() - 1;
    std::uint64_t m_first = 0;
    std::uint64_t m_end = 0;
};

} // namespace patrol

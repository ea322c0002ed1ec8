#pragma once

#include <QtGlobal>

// Caps the process's data size (RLIMIT_DATA) at what it uses when the budget is taken plus a number
// of bytes, and puts the previous limit back when the budget goes. Past the cap an allocation fails
// with std::bad_alloc, where otherwise the program would grow until the system ends it and every
// unsaved edit with it. The cap binds every thread of the process, so hold a budget only around the
// work that may run away, and once rather than per step: taking it reads /proc.
//
// Linux only: elsewhere it caps nothing, and only what the system itself refuses fails.
class MemoryBudget
{
public:
    // What one expression edit may use: a 64 MB string or a 10,000,000-element vector fits with room.
    static constexpr quint64 expressionBytes = quint64(1) << 30;
    static constexpr quint64 unlimited = ~quint64(0);

    explicit MemoryBudget(quint64 bytes);
    ~MemoryBudget();
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // The soft limit that grants `bytes` beyond `inUse` under the current soft and hard limits
    // (`unlimited` for none): never above either of them.
    [[nodiscard]] static quint64 capFor(quint64 inUse, quint64 bytes, quint64 soft, quint64 hard);

private:
    bool m_capped = false;
    quint64 m_previousSoft = unlimited;
};

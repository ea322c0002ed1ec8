#pragma once

#include <QtGlobal>

// Caps this process's data size (RLIMIT_DATA) at what it uses now plus `allowance` bytes, never
// above a limit already in place. Past the cap an allocation fails with std::bad_alloc instead of
// growing until the system ends the process. Take it once the inputs' buffers are allocated: the
// allowance is the expression's alone. POSIX with Linux's /proc only; elsewhere it caps nothing.
bool limitDataSize(quint64 allowance);

// The soft limit that grants `allowance` beyond `inUse` under the current soft and hard limits
// (`unlimitedData` for none): never above either of them.
constexpr quint64 unlimitedData = ~quint64(0);
[[nodiscard]] quint64 dataLimitFor(quint64 inUse, quint64 allowance, quint64 soft, quint64 hard);

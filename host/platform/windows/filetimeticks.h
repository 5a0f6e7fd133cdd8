#pragma once

#include <windows.h>

#include <cstdint>

// A FILETIME as one number: 100-nanosecond ticks since 1601-01-01 UTC.
inline std::int64_t fileTimeTicks(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

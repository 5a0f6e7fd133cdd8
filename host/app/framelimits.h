#pragma once

#include <cstdint>

// Largest request body the host accepts, in bytes.
constexpr std::uint32_t maximumRequestLength = 10485760;

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Texts made from certificate facts for log lines and responses.
namespace certificatetext {

// Two lower-case hexadecimal digits per byte, in byte order, no separators.
std::string toHex(const std::vector<std::uint8_t>& bytes);

// Serial number bytes given least significant first, written most significant first as
// lower-case hexadecimal; every byte is written, leading zero bytes included.
std::string serialNumberToHex(const std::vector<std::uint8_t>& leastSignificantFirst);

// The hexadecimal text as a decimal number: "0" for an empty text, the largest signed 64-bit
// value for 2^63 and above. Leading zero digits do not matter.
std::string serialNumberToDecimal(const std::string& hex);

// 100-nanosecond ticks since 1601-01-01 UTC as "YYYY-MM-DDTHH:MM:SS.000Z" (milliseconds are never
// written). Empty for a negative time or a year past 9999.
std::string formatFileTime(std::int64_t fileTime);

// Standard base64 with "=" padding, without line breaks.
std::string base64(const std::vector<std::uint8_t>& bytes);

}  // namespace certificatetext

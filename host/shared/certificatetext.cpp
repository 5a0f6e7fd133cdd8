/*
 * Converts raw certificate facts into text: bytes to hexadecimal, serial numbers between byte and
 * decimal forms, file times to UTC date text, and DER bytes to base64 through the Base64 helper.
 */
#include "certificatetext.h"

#include <cstdio>
#include <limits>

#include "base64.h"

namespace certificatetext {

namespace {

const char kHexDigits[] = "0123456789abcdef";
const std::int64_t kTicksPerSecond = 10000000;
const std::int64_t kSecondsPerDay = 86400;
// Days from 1601-01-01 to 1970-01-01.
const std::int64_t kDaysTo1970 = 134774;

// Value of one hexadecimal digit in either case, -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Civil date of a count of days since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    // Subtracting before the division floors it for negative counts, so days before 1970, as far
    // back as 1601, land in the right era.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    // Months are counted from March inside the era, so shifted months 10 and 11 become January and
    // February and belong to the following year, which is why year gains one for them.
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::string toHex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0f];
    }
    return text;
}

std::string serialNumberToHex(const std::vector<std::uint8_t>& leastSignificantFirst) {
    return toHex(
        std::vector<std::uint8_t>(leastSignificantFirst.rbegin(), leastSignificantFirst.rend()));
}

// Stops at the first non-hex character. Before each step it checks that value*16+digit stays
// within the signed 64-bit maximum: for "8000000000000000", after fifteen digits value is 2^59,
// which exceeds (2^63-1)/16, so the result is capped at 9223372036854775807.
std::string serialNumberToDecimal(const std::string& hex) {
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (char c : hex) {
        const int digit = hexValue(c);
        if (digit < 0) {
            break;
        }
        if (value > (limit - static_cast<std::uint64_t>(digit)) / 16) {
            value = limit;
            break;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return std::to_string(value);
}

// For fileTime 0 the day count is -134774 from 1970, giving "1601-01-01T00:00:00.000Z"; ticks
// below a whole second are dropped.
std::string formatFileTime(std::int64_t fileTime) {
    if (fileTime < 0) {
        return std::string();
    }
    const std::int64_t seconds = fileTime / kTicksPerSecond;
    const std::int64_t days = seconds / kSecondsPerDay;
    const std::int64_t secondOfDay = seconds % kSecondsPerDay;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days - kDaysTo1970, year, month, day);
    if (year > 9999) {
        return std::string();
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.000Z", static_cast<int>(year),
                  month, day, static_cast<int>(secondOfDay / 3600),
                  static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
    return text;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    return Base64::encode(std::string(bytes.begin(), bytes.end()));
}

}  // namespace certificatetext

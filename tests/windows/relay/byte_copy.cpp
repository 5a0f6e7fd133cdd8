/*
 * Reads into a 64 KiB buffer and writes each read out in full, looping over partial writes, before
 * reading again.
 */
#include "byte_copy.hpp"

#include <vector>

namespace tarn::wintest {

bool copyBytes(HANDLE from, HANDLE to) {
    std::vector<char> buffer(65536);
    for (;;) {
        DWORD got = 0;
        // A failed read and a zero-byte read both count as the end of `from`.
        if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) ||
            got == 0)
            return true;
        for (DWORD written = 0; written < got;) {
            DWORD put = 0;
            if (!WriteFile(to, buffer.data() + written, got - written, &put, nullptr) || put == 0)
                return false;
            written += put;
        }
    }
}

}  // namespace tarn::wintest

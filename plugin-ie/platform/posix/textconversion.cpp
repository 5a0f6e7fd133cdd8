// On Linux the system's narrow character set is UTF-8, whatever the locale: it is what
// pages, the host and the files it reads use, and the C and POSIX locales would otherwise
// turn every character outside ASCII into "?". Conversions go through iconv.
#include "textconversion.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace textconversion {

namespace {

constexpr const char* systemCharacterSet = "UTF-8";

const char* utf16Name() {
    const char16_t probe = 1;
    char firstByte;
    std::memcpy(&firstByte, &probe, 1);
    return firstByte == 1 ? "UTF-16LE" : "UTF-16BE";
}

class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : handle(::iconv_open(to.c_str(), from.c_str())) {
        if (handle == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("No conversion from " + from + " to " + to);
    }
    ~Converter() { ::iconv_close(handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts input; a unit that cannot be converted (inputUnit bytes) is replaced by
    // substitute, given in the target character set.
    std::string run(const std::string& input, std::size_t inputUnit,
                    const std::string& substitute) {
        std::string output;
        char buffer[4096];
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        bool flushed = false;
        while (!flushed) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            std::size_t result;
            if (inLeft > 0) {
                result = ::iconv(handle, &in, &inLeft, &out, &outLeft);
            } else {
                result = ::iconv(handle, nullptr, nullptr, &out, &outLeft);
                flushed = result != static_cast<std::size_t>(-1);
            }
            const int error = errno;
            output.append(buffer, sizeof buffer - outLeft);
            if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
            if (error == EILSEQ || error == EINVAL) {
                const std::size_t skip = std::min(inputUnit, inLeft);
                in += skip;
                inLeft -= skip;
                output += substitute;
                ::iconv(handle, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            throw std::runtime_error("Text conversion failed");
        }
        return output;
    }

private:
    iconv_t handle;
};

}  // namespace

std::string toSystemCharacterSet(const std::u16string& text) {
    Converter converter(systemCharacterSet, utf16Name());
    const std::string bytes(reinterpret_cast<const char*>(text.data()),
                            text.size() * sizeof(char16_t));
    return converter.run(bytes, sizeof(char16_t), "?");
}

std::u16string fromSystemCharacterSet(const std::string& text) {
    Converter converter(utf16Name(), systemCharacterSet);
    const char16_t replacement = u'\uFFFD';
    const std::string substitute(reinterpret_cast<const char*>(&replacement), sizeof replacement);
    const std::string bytes = converter.run(text, 1, substitute);
    std::u16string result(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(&result[0], bytes.data(), result.size() * sizeof(char16_t));
    return result;
}

}  // namespace textconversion

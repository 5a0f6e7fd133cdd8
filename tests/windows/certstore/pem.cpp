#include "pem.hpp"

#include <windows.h>
// <wincrypt.h> needs the types of <windows.h>.
#include <wincrypt.h>

#include <stdexcept>

#include "win_error.hpp"

namespace tarn::wintest {

namespace {

const std::string kBegin = "-----BEGIN ";

// The label of the first PEM block ("CERTIFICATE"), or "" for a DER file.
std::string pemLabel(const std::string& text) {
    const std::size_t begin = text.find(kBegin);
    if (begin == std::string::npos) return {};
    const std::size_t labelStart = begin + kBegin.size();
    const std::size_t labelEnd = text.find("-----", labelStart);
    if (labelEnd == std::string::npos) return {};
    return text.substr(labelStart, labelEnd - labelStart);
}

}  // namespace

std::vector<std::uint8_t> derFromPemOrDer(const std::vector<std::uint8_t>& file,
                                          const std::string& what) {
    const std::string text(file.begin(), file.end());
    const std::string label = pemLabel(text);
    if (label.empty()) return file;
    if (label == "PRIVATE KEY" || label == "ENCRYPTED PRIVATE KEY")
        throw std::runtime_error(what + " is PKCS#8 (" + label +
                                 "); give a PKCS#1 key: openssl rsa -traditional");

    DWORD size = 0;
    if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        throwLastError("CryptStringToBinaryA(" + what + ")");
    std::vector<std::uint8_t> der(size);
    if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        throwLastError("CryptStringToBinaryA(" + what + ")");
    der.resize(size);
    return der;
}

}  // namespace tarn::wintest

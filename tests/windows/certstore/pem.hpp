// PEM or DER input files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::wintest {

// The DER bytes of a file that holds either one PEM block or DER. `what` names the
// content in messages. A PKCS#8 private key is refused (CryptoAPI decodes PKCS#1 only).
std::vector<std::uint8_t> derFromPemOrDer(const std::vector<std::uint8_t>& file,
                                          const std::string& what);

}  // namespace tarn::wintest

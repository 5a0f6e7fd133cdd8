/*
 * Picks the first certificate in the current user's MY store whose key provider info names a
 * container, then checks its key slot. It opens that container with the Enhanced RSA and AES
 * provider, and the returned SigningCertificate owns both the certificate context and the provider
 * handle.
 */
#include "signing_certificate.hpp"

#include <stdexcept>
#include <utility>

#include "my_store.hpp"
#include "text.hpp"
#include "win_error.hpp"

namespace tarn::wintest {

std::vector<std::uint8_t> SigningCertificate::der() const {
    const BYTE* begin = certificate.get()->pbCertEncoded;
    return std::vector<std::uint8_t>(begin, begin + certificate.get()->cbCertEncoded);
}

SigningCertificate firstCertificateWithKey() {
    const CertStore store = openCurrentUserMyStore();
    SigningCertificate found;
    for (CertContext& certificate : allCertificates(store)) {
        const std::vector<std::uint8_t> infoBytes = keyProvInfoBytes(certificate.get());
        // A property too short to hold the structure is skipped, as is an empty one from a
        // certificate that has none and one without a container name.
        if (infoBytes.size() < sizeof(CRYPT_KEY_PROV_INFO)) continue;
        const auto* info = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(infoBytes.data());
        if (info->pwszContainerName == nullptr) continue;
        found.certificate = std::move(certificate);
        // The name is copied while infoBytes, which the pointer reads from, is still alive.
        found.container = info->pwszContainerName;
        found.keySlot = info->dwKeySpec;
        break;
    }
    if (!found.certificate) throw std::runtime_error("no certificate with a key in MY");
    if (found.keySlot != AT_SIGNATURE && found.keySlot != AT_KEYEXCHANGE)
        throw std::runtime_error("key slot " + std::to_string(found.keySlot) +
                                 " of the certificate's key is neither AT_KEYEXCHANGE nor "
                                 "AT_SIGNATURE");
    if (!CryptAcquireContextW(found.provider.receive(), found.container.c_str(),
                              MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES, 0))
        throwLastError("CryptAcquireContextW(" + narrow(found.container) + ")");
    return found;
}

}  // namespace tarn::wintest

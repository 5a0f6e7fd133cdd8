/*
 * Picks the provider name and type that a certificate's key container is opened with, from the
 * name and type recorded with the certificate.
 */
#include "cryptoproviderchoice.h"

namespace {

const wchar_t enhancedRsaAesProvider[] = L"Microsoft Enhanced RSA and AES Cryptographic Provider";
constexpr unsigned long provRsaAes = 24;  // PROV_RSA_AES

}  // namespace

CryptoProviderChoice chooseCryptoProvider(const std::wstring& recordedName,
                                          unsigned long recordedType) {
    if (recordedName == enhancedRsaAesProvider) return {recordedName, recordedType};
    // Only the first nine characters are compared, so a shorter name never matches; "Microsoft
    // Base Cryptographic Provider" becomes the enhanced provider with type provRsaAes.
    if (recordedName.compare(0, 9, L"Microsoft") == 0) return {enhancedRsaAesProvider, provRsaAes};
    return {recordedName, recordedType};
}

// wincapi-sign-smoke: signs a small document with the first certificate that has a key
// in the current user's "MY" store, through XML-Security-C's CryptoAPI RSA key (OpenSSL
// stays the library's default provider), once per algorithm, and writes each signed
// document to OUT-DIR/smoke-<algorithm>.xml.
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "enveloped_signature.hpp"
#include "files.hpp"
#include "my_store.hpp"
#include "signing_certificate.hpp"
#include "text.hpp"
#include "xml_libraries.hpp"
#include "xml_text.hpp"

namespace {

using namespace tarn::wintest;

// Initialising the libraries sets g_cryptoProvider. A default provider other than OpenSSL ends the
// run with failure before any certificate is opened.
int run(const std::string& outDir) {
    const XmlLibraries libraries;
    const XMLCh* defaultProvider = XSECPlatformUtils::g_cryptoProvider->getProviderName();
    if (!xercesc::XMLString::equals(defaultProvider, DSIGConstants::s_unicodeStrPROVOpenSSL)) {
        std::cerr << "wincapi-sign-smoke: the default provider is " << narrowXml(defaultProvider)
                  << ", not OpenSSL\n";
        return EXIT_FAILURE;
    }

    // The signer is declared after the libraries, so it is destroyed first and closes its key
    // container while the libraries are still initialised.
    const SigningCertificate signer = firstCertificateWithKey();
    std::cout << "signer: " << displayName(signer.certificate.get()) << ", container "
              << narrow(signer.container) << ", key slot " << signer.keySlot << '\n';
    // Makes one signature and one file per algorithm, in smokeAlgorithms() order. A throw stops
    // the loop and leaves files already written in place.
    for (const SignatureAlgorithm& algorithm : smokeAlgorithms()) {
        const std::string path = outDir + "/smoke-" + algorithm.name + ".xml";
        writeFile(path, signSmokeDocument(algorithm, signer));
        std::cout << algorithm.name << ": signed, checked with OpenSSL, written to " << path
                  << '\n';
    }
    return EXIT_SUCCESS;
}

}  // namespace

// A wrong argument count exits with 2. Every caught exception prints its message and exits with
// EXIT_FAILURE; XSECException carries XMLCh text, which is narrowed, while XSECCryptoException
// carries narrow text.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: wincapi-sign-smoke OUT-DIR\n";
        return 2;
    }
    try {
        return run(argv[1]);
    } catch (const XSECException& error) {
        std::cerr << "wincapi-sign-smoke: " << narrowXml(error.getMsg()) << '\n';
    } catch (const XSECCryptoException& error) {
        std::cerr << "wincapi-sign-smoke: " << error.getMsg() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "wincapi-sign-smoke: " << error.what() << '\n';
    }
    return EXIT_FAILURE;
}

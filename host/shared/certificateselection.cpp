/*
 * Picks and remembers the signing certificate for a set of user details. initialise lower-cases
 * the e-mail and AKI texts, then either keeps the previous choice (canReuse) or queries the
 * current user's store by subject name, filters the results with the match helpers
 * (findCandidates) and picks one by AKI order and expiry (choose). The selected handle, its base64
 * encoding and its hex serial number are singleton state that the getters read back.
 */
#include "certificateselection.h"

#include <log4cplus/loggingmacros.h>

#include "asciicase.h"
#include "certificatenotfoundexception.h"
#include "certificatestore.h"
#include "certificatetext.h"
#include "hostloggers.h"
#include "technicalexception.h"

using asciicase::toLower;

namespace {

const char kAbnOid[] = "1.2.36.1.333.1";
const char kAkiOid[] = "2.5.29.35";
// DER tag and length of the short string that holds the ABN.
const std::size_t kAbnHeaderBytes = 2;
// The two DER headers in front of a key identifier: the SEQUENCE and the [0] tag.
const std::size_t kAkiHeaderBytes = 4;
// Tested against the first byte of the key usage bits, whose top bit is the digital signature
// flag.
const std::uint8_t kDigitalSignatureKeyUsage = 0x80;
// Names are compared and reported up to this many bytes.
const std::size_t kMaxNameLength = 1023;

// Truncates to kMaxNameLength bytes, so only the first 1023 bytes of a certificate name take part
// in comparison and logging; an absent name stays absent.
std::optional<std::string> limited(std::optional<std::string> name) {
    if (name && name->size() > kMaxNameLength) {
        name->resize(kMaxNameLength);
    }
    return name;
}

constexpr auto logger = hostloggers::certificateSelection;

// The certificate's name is shortened but the request's is not, so a request name longer than 1023
// bytes matches no certificate; the comparison is exact and case-sensitive.
bool certificateNameMatches(const Certificate& certificate, const std::string& name) {
    const auto certificateName = limited(certificate.simpleDisplayName());
    if (!certificateName) {
        LOG4CPLUS_INFO(logger(), "Certificate does not contain the Name field");
        return false;
    }
    LOG4CPLUS_DEBUG(logger(), "Certificate name = " << *certificateName);
    return *certificateName == name;
}

// lowerEmail was lower-cased by initialise; only ASCII letters of the certificate's address are
// folded, so every other byte must match exactly.
bool certificateEmailMatches(const Certificate& certificate, const std::string& lowerEmail) {
    const auto certificateEmail = limited(certificate.emailName());
    if (!certificateEmail) {
        LOG4CPLUS_INFO(logger(), "Certificate does not contain the Email field");
        return false;
    }
    LOG4CPLUS_DEBUG(logger(), "Certificate email = " << *certificateEmail);
    return toLower(*certificateEmail) == lowerEmail;
}

// Compares the bytes after the two header bytes exactly with the request's ABN: for a value of
// tag, length, '1', '2' the ABN read is "12". A value of exactly two bytes gives an empty ABN,
// which matches an empty request ABN.
bool certificateAbnMatches(const Certificate& certificate, const std::string& abn) {
    const auto value = certificate.extensionValue(kAbnOid);
    if (!value) {
        LOG4CPLUS_INFO(logger(), "Certificate does not contain the ABN field");
        return false;
    }
    if (value->size() < kAbnHeaderBytes) {
        LOG4CPLUS_INFO(logger(), "Certificate ABN field is too short");
        return false;
    }
    const std::string certificateAbn(value->begin() + kAbnHeaderBytes, value->end());
    LOG4CPLUS_DEBUG(logger(), "Certificate ABN = " << certificateAbn);
    return certificateAbn == abn;
}

// The key identifier bytes after the four header bytes become lower-case hex, so header bytes
// followed by 0xAB 0x01 give "ab01"; since lowerAki was lower-cased in initialise, the match
// ignores case.
bool certificateAkiMatches(const Certificate& certificate, const std::string& lowerAki) {
    const auto value = certificate.extensionValue(kAkiOid);
    if (!value) {
        LOG4CPLUS_INFO(logger(), "Certificate does not contain the AKI field");
        return false;
    }
    if (value->size() < kAkiHeaderBytes) {
        LOG4CPLUS_INFO(logger(), "Certificate AKI field is too short");
        return false;
    }
    const std::string certificateAki = certificatetext::toHex(
        std::vector<std::uint8_t>(value->begin() + kAkiHeaderBytes, value->end()));
    LOG4CPLUS_DEBUG(logger(), "Certificate AKI = " << certificateAki);
    return certificateAki == lowerAki;
}

// A certificate with no key usage extension (Absent) or whose key usage cannot be read (Failed) is
// not accepted as a signing certificate.
bool isSigningCertificate(const Certificate& certificate) {
    const Certificate::KeyUsage usage = certificate.keyUsage();
    switch (usage.state) {
        case Certificate::KeyUsage::State::Present: {
            const bool signing = (usage.firstByte & kDigitalSignatureKeyUsage) != 0;
            LOG4CPLUS_DEBUG(logger(), "Key usage includes Digital Signature = "
                                          << (signing ? "true" : "false"));
            return signing;
        }
        case Certificate::KeyUsage::State::Failed:
            LOG4CPLUS_INFO(logger(), usage.failedOperation << " failed: " << usage.errorCode);
            return false;
        case Certificate::KeyUsage::State::Absent:
            break;
    }
    return false;
}

// Returns an empty text on either failure; choose takes an empty result as a reason to skip the
// candidate.
std::string encodeCertificate(const Certificate& certificate) {
    const std::vector<std::uint8_t> der = certificate.derEncoding();
    if (der.empty()) {
        LOG4CPLUS_ERROR(logger(), "Failed to convert certificate bytes to string");
        return std::string();
    }
    std::string text = certificatetext::base64(der);
    if (text.empty()) {
        LOG4CPLUS_ERROR(logger(), "Failed to convert certificate bytes to string");
        return text;
    }
    LOG4CPLUS_DEBUG(logger(), "Base64 encoded certificate = " << text);
    return text;
}

std::string akiLogText(const std::vector<std::string>& aki) {
    std::string text;
    for (std::size_t i = 0; i < aki.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += aki[i];
    }
    return text;
}

}  // namespace

// A function-local static: built on the first call and shared by every later caller.
CertificateSelection& CertificateSelection::getInstance() {
    static CertificateSelection instance;
    return instance;
}

void CertificateSelection::initialise(const jsonxx::Object& userDetails) {
    initialise(UserDetails::fromJson(userDetails));
}

void CertificateSelection::initialise(const UserDetails& userDetails) {
    LOG4CPLUS_DEBUG(logger(), "Request name = " << userDetails.name);
    LOG4CPLUS_DEBUG(logger(), "Request email = " << userDetails.email);
    LOG4CPLUS_DEBUG(logger(), "Request ABN = " << userDetails.abn);
    LOG4CPLUS_DEBUG(logger(), "Request AKI list = " << akiLogText(userDetails.aki));

    // The copy is normalised so that both the reuse test and the remembered details compare e-mail
    // and AKI case-insensitively, while name and ABN stay case-sensitive.
    UserDetails request = userDetails;
    request.email = toLower(request.email);
    for (std::string& aki : request.aki) {
        aki = toLower(aki);
    }

    if (canReuse(request)) {
        LOG4CPLUS_INFO(logger(), "Using existing signing certificate");
        return;
    }
    LOG4CPLUS_INFO(logger(), "Finding signing certificate in system certificate store");

    const std::vector<CertificateHandle> candidates = findCandidates(request);
    // Cleared before choosing so that a failed search leaves any earlier selected_ without its
    // encoding, which canReuse then refuses; remembered_ is replaced only on success.
    encodedCertificate_.clear();
    serialNumberHex_.clear();
    if (!choose(candidates, request)) {
        LOG4CPLUS_INFO(logger(), "No valid certificate found");
        throw CertificateNotFoundException();
    }
    LOG4CPLUS_DEBUG(logger(), "Selected certificate serial number (hex) = " << serialNumberHex_);
    remembered_ = std::move(request);
}

bool CertificateSelection::canReuse(const UserDetails& request) const {
    // A certificate held without its encoding is left over from a search that found nothing:
    // it must not be used again.
    if (selected_ && encodedCertificate_.empty()) {
        return false;
    }
    return request == remembered_;
}

std::vector<CertificateHandle> CertificateSelection::findCandidates(
    const UserDetails& request) const {
    std::vector<CertificateHandle> found;
    try {
        // The lookup by subject only narrows the store; each result is then checked exactly below.
        found = CertificateStore::openCurrentUser()->findBySubject(request.name);
    } catch (const CertificateStore::Failure& e) {
        LOG4CPLUS_ERROR(logger(), e.what());
        const std::string message =
            "Failed to open system certificate store. System error code = " +
            std::to_string(e.getErrorCode());
        LOG4CPLUS_ERROR(logger(), message);
        throw TechnicalException(message);
    }
    std::vector<CertificateHandle> candidates;
    // The && chain stops at the first failed test, so the private key is opened only for
    // certificates that pass every other check.
    for (const CertificateHandle& certificate : found) {
        if (certificateNameMatches(*certificate, request.name) &&
            certificateEmailMatches(*certificate, request.email) &&
            certificateAbnMatches(*certificate, request.abn) &&
            isSigningCertificate(*certificate) && certificate->canOpenPrivateKey()) {
            candidates.push_back(certificate);
        }
    }
    return candidates;
}

// Walks the AKI list in request order and, for the first AKI matched by an encodable candidate,
// keeps the one with the latest not-after time; later AKIs are never looked at. For AKIs [a, b]
// and candidates X(a, expiry 5), Y(a, expiry 7), Z(b, expiry 9) the result is Y. An empty AKI list
// or no match returns false.
bool CertificateSelection::choose(const std::vector<CertificateHandle>& candidates,
                                  const UserDetails& request) {
    bool found = false;
    std::int64_t bestExpiry = 0;
    for (const std::string& aki : request.aki) {
        for (const CertificateHandle& candidate : candidates) {
            if (!certificateAkiMatches(*candidate, aki)) {
                continue;
            }
            // An equal expiry keeps the earlier candidate; bestExpiry is compared only once
            // something was found.
            if (found && candidate->notAfter() <= bestExpiry) {
                continue;
            }
            std::string encoded = encodeCertificate(*candidate);
            if (encoded.empty()) {
                continue;
            }
            // Handle, encoding and serial number are replaced together, so they always describe
            // the same certificate.
            selected_ = candidate;
            encodedCertificate_ = std::move(encoded);
            serialNumberHex_ = certificatetext::serialNumberToHex(candidate->serialNumber());
            bestExpiry = candidate->notAfter();
            if (found) {
                LOG4CPLUS_INFO(logger(), "Found certificate match with a later expiry date");
            } else {
                LOG4CPLUS_INFO(logger(), "Found certificate match");
            }
            LOG4CPLUS_DEBUG(logger(), "Certificate context = " << candidate->handleText());
            LOG4CPLUS_DEBUG(logger(), "Certificate serial number (hex) = " << serialNumberHex_);
            LOG4CPLUS_DEBUG(logger(),
                            "Certificate not valid before date = "
                                << certificatetext::formatFileTime(candidate->notBefore()));
            LOG4CPLUS_DEBUG(logger(),
                            "Certificate not valid after date = "
                                << certificatetext::formatFileTime(candidate->notAfter()));
            found = true;
        }
        if (found) {
            break;
        }
    }
    return found;
}

void CertificateSelection::reset() {
    selected_.reset();
    remembered_ = UserDetails();
    encodedCertificate_.clear();
    serialNumberHex_.clear();
}

std::string CertificateSelection::getCertificateExpiry() const {
    if (!selected_) {
        return std::string();
    }
    return certificatetext::formatFileTime(selected_->notAfter());
}

std::string CertificateSelection::getCertificateIssuer() const {
    if (!selected_) {
        return std::string();
    }
    const auto issuer = limited(selected_->issuerDisplayName());
    if (!issuer) {
        LOG4CPLUS_INFO(logger(), "Unable to get certificate issuer name");
        return std::string();
    }
    LOG4CPLUS_DEBUG(logger(), "Certificate issuer name = " << *issuer);
    return *issuer;
}

std::string CertificateSelection::getCertificateSerialNumber() const {
    // An empty serialNumberHex_, as when nothing is selected, gives "0".
    return certificatetext::serialNumberToDecimal(serialNumberHex_);
}

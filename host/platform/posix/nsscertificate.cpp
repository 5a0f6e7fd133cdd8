/*
 * Answers the selection logic's questions about one NSS certificate. Names come from walking the
 * subject's or issuer's RDNs. The e-mail name comes from the subject alternative names before the
 * subject. The key usage comes from parsing the extension's DER bit string by hand. keyToken finds
 * the token holding the private key without asking for a PIN; canOpenPrivateKey and tokenName each
 * search again. Times are converted from NSPR's microseconds since 1970 to the interface's
 * 100-nanosecond ticks since 1601.
 */
#include "nsscertificate.h"

#include <cert.h>
#include <keyhi.h>
#include <pk11pub.h>
#include <secerr.h>
#include <secoid.h>

#include <sstream>
#include <utility>

#include "nssowners.h"
#include "nsssession.h"

namespace {

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01.
const std::int64_t kFileTimeOfUnixEpoch = 116444736000000000LL;
const char kKeyUsageOid[] = "2.5.29.15";
const unsigned char kBitStringTag = 0x03;

std::string itemText(const SECItem& item) {
    return std::string(reinterpret_cast<const char*>(item.data), item.len);
}

// The value of the first attribute of the given type, searching the name's RDNs in order.
std::optional<std::string> firstAttribute(const CERTName& name, SECOidTag tag) {
    if (name.rdns == nullptr) {
        return std::nullopt;
    }
    for (CERTRDN** rdn = name.rdns; *rdn != nullptr; ++rdn) {
        if ((*rdn)->avas == nullptr) {
            continue;
        }
        for (CERTAVA** ava = (*rdn)->avas; *ava != nullptr; ++ava) {
            if (CERT_GetAVATag(*ava) != tag) {
                continue;
            }
            // An attribute whose value does not decode is passed over, and the search goes on to
            // the next attribute of the same type.
            nssowners::Item value(CERT_DecodeAVAValue(&(*ava)->value));
            if (value) {
                return itemText(*value);
            }
        }
    }
    return std::nullopt;
}

// Common name, organisational unit, organisation, e-mail attribute: the first one present.
std::optional<std::string> displayName(const CERTName& name) {
    // The order sets the preference: a subject with only an organisation and an e-mail attribute
    // gives the organisation.
    for (SECOidTag tag : {SEC_OID_AVA_COMMON_NAME, SEC_OID_AVA_ORGANIZATIONAL_UNIT_NAME,
                          SEC_OID_AVA_ORGANIZATION_NAME, SEC_OID_PKCS9_EMAIL_ADDRESS}) {
        if (auto text = firstAttribute(name, tag)) {
            return text;
        }
    }
    return std::nullopt;
}

std::optional<std::string> firstRfc822AltName(CERTCertificate* certificate) {
    nssowners::ItemData extension;
    if (CERT_FindCertExtension(certificate, SEC_OID_X509_SUBJECT_ALT_NAME, &extension.item) !=
        SECSuccess) {
        return std::nullopt;
    }
    // The decoded names live in the arena, so the text is copied out by itemText rather than
    // pointing into it.
    nssowners::Arena arena(PORT_NewArena(DER_DEFAULT_CHUNKSIZE));
    if (!arena) {
        return std::nullopt;
    }
    CERTGeneralName* first = CERT_DecodeAltNameExtension(arena.get(), &extension.item);
    if (first == nullptr) {
        return std::nullopt;
    }
    CERTGeneralName* current = first;
    // The decoded names form a ring, so the walk stops when it is back at the first one.
    do {
        if (current->type == certRFC822Name) {
            return itemText(current->name.other);
        }
        current = CERT_GetNextGeneralName(current);
    } while (current != nullptr && current != first);
    return std::nullopt;
}

std::int64_t toFileTime(PRTime time) {
    // Microseconds times 10 give ticks, then the offset from 1601 is added. One second after 1970
    // (PRTime 1000000) gives 10000000 + 116444736000000000 = 116444736010000000.
    return static_cast<std::int64_t>(time) * 10 + kFileTimeOfUnixEpoch;
}

std::vector<std::uint8_t> itemBytes(const SECItem& item) {
    if (item.data == nullptr) {
        return {};
    }
    return std::vector<std::uint8_t>(item.data, item.data + item.len);
}

// Reads a DER length at bytes[pos]; advances pos past it. False when malformed.
bool readDerLength(const std::vector<std::uint8_t>& bytes, std::size_t& pos, std::size_t& length) {
    if (pos >= bytes.size()) {
        return false;
    }
    const std::uint8_t first = bytes[pos++];
    if ((first & 0x80) == 0) {
        length = first;
        return true;
    }
    const std::size_t count = first & 0x7f;
    // In the long form the low bits count the length bytes that follow: 82 01 00 gives 256. More
    // length bytes than a size_t holds, or fewer than announced, count as malformed.
    if (count == 0 || count > sizeof(std::size_t) || bytes.size() - pos < count) {
        return false;
    }
    length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        length = (length << 8) | bytes[pos++];
    }
    return true;
}

}  // namespace

// CERT_DupCertificate takes a reference of our own, so the caller keeps and releases the one it
// passed.
NssCertificate::NssCertificate(std::shared_ptr<NssSession> session, CERTCertificate* certificate)
    : session_(std::move(session)), certificate_(CERT_DupCertificate(certificate)) {}

NssCertificate::~NssCertificate() = default;

std::optional<std::string> NssCertificate::simpleDisplayName() const {
    return displayName(certificate()->subject);
}

std::optional<std::string> NssCertificate::emailName() const {
    if (auto altName = firstRfc822AltName(certificate())) {
        return altName;
    }
    return firstAttribute(certificate()->subject, SEC_OID_PKCS9_EMAIL_ADDRESS);
}

std::optional<std::vector<std::uint8_t>> NssCertificate::extensionValue(
    const std::string& oid) const {
    nssowners::ItemData wanted;
    if (SEC_StringToOID(nullptr, &wanted.item, oid.c_str(), 0) != SECSuccess ||
        certificate()->extensions == nullptr) {
        return std::nullopt;
    }
    for (CERTCertExtension** extension = certificate()->extensions; *extension != nullptr;
         ++extension) {
        if (SECITEM_ItemsAreEqual(&(*extension)->id, &wanted.item)) {
            return itemBytes((*extension)->value);
        }
    }
    return std::nullopt;
}

Certificate::KeyUsage NssCertificate::keyUsage() const {
    KeyUsage usage;
    const auto value = extensionValue(kKeyUsageOid);
    if (!value) {
        usage.state = KeyUsage::State::Absent;
        return usage;
    }
    // BIT STRING: tag, length, count of unused bits, then the bits from the first byte on.
    const std::vector<std::uint8_t>& bytes = *value;
    // Starts past the tag. Example: 03 02 05 A0 reads length 2, leaving pos at 2. The unused-bits
    // count 05 is at bytes[2], and the first byte is A0.
    std::size_t pos = 1;
    std::size_t length = 0;
    // A length of 0 would lack even the unused-bits count, and a length past the end of the bytes
    // is rejected too.
    if (bytes.empty() || bytes[0] != kBitStringTag || !readDerLength(bytes, pos, length) ||
        length < 1 || bytes.size() - pos < length) {
        usage.state = KeyUsage::State::Failed;
        usage.errorCode = SEC_ERROR_EXTENSION_VALUE_INVALID;
        usage.failedOperation = "Decoding the key usage extension";
        return usage;
    }
    usage.state = KeyUsage::State::Present;
    // A length of 1 holds only the count and no bits, reported as 0.
    usage.firstByte = length > 1 ? bytes[pos + 1] : 0;
    return usage;
}

// The key is looked for without a PIN (NSS's password callback gives none for a null
// argument). A token that shows its private keys only after a login, and has not had one,
// counts as holding the key: the store lists a certificate only when NSS takes it for a user
// certificate, which on such a token means that the token holds a key object of the
// certificate's key ID (its public key).
nssowners::Slot NssCertificate::keyToken() const {
    // A key found without a login gives the slot that holds it.
    const nssowners::PrivateKey key(PK11_FindKeyByAnyCert(certificate(), nullptr));
    if (key) return nssowners::Slot(PK11_ReferenceSlot(key->pkcs11Slot));
    const nssowners::SlotList slots(PK11_GetAllSlotsForCert(certificate(), nullptr));
    if (!slots) return nullptr;
    for (PK11SlotListElement* element = slots->head; element != nullptr; element = element->next) {
        // Otherwise the first slot of the certificate that needs a login and has none yet. When
        // every slot is logged in or needs no login, the result is none.
        if (PK11_NeedLogin(element->slot) && !PK11_IsLoggedIn(element->slot, nullptr)) {
            return nssowners::Slot(PK11_ReferenceSlot(element->slot));
        }
    }
    return nullptr;
}

bool NssCertificate::canOpenPrivateKey() const {
    return keyToken() != nullptr;
}

// Searches again like canOpenPrivateKey; empty when no token is found.
std::string NssCertificate::tokenName() const {
    const nssowners::Slot slot = keyToken();
    return slot ? PK11_GetTokenName(slot.get()) : std::string();
}

std::int64_t NssCertificate::notBefore() const {
    PRTime notBefore = 0;
    PRTime notAfter = 0;
    // Both times are read on each call; the result is 0 when NSS cannot read them.
    if (CERT_GetCertTimes(certificate(), &notBefore, &notAfter) != SECSuccess) {
        return 0;
    }
    return toFileTime(notBefore);
}

std::int64_t NssCertificate::notAfter() const {
    PRTime notBefore = 0;
    PRTime notAfter = 0;
    if (CERT_GetCertTimes(certificate(), &notBefore, &notAfter) != SECSuccess) {
        return 0;
    }
    return toFileTime(notAfter);
}

std::vector<std::uint8_t> NssCertificate::serialNumber() const {
    // NSS keeps the DER integer bytes most significant first; reversing turns 01 02 into 02 01.
    std::vector<std::uint8_t> bytes = itemBytes(certificate()->serialNumber);
    return std::vector<std::uint8_t>(bytes.rbegin(), bytes.rend());
}

std::vector<std::uint8_t> NssCertificate::derEncoding() const {
    return itemBytes(certificate()->derCert);
}

std::optional<std::string> NssCertificate::issuerDisplayName() const {
    return displayName(certificate()->issuer);
}

std::string NssCertificate::handleText() const {
    std::ostringstream text;
    // The address of the NSS certificate this object references.
    text << static_cast<const void*>(certificate());
    return text.str();
}

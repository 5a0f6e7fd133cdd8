/*
 * Wraps each kind of NSS object in a std::unique_ptr whose deleter calls the matching NSS release
 * function, so the object is released once on every path out of scope, including a throw. Releaser
 * skips null, so an owner of a failed NSS call needs no check before it goes away. ItemData covers
 * the other case: a SECItem held by value whose data NSS fills in.
 */
#pragma once

#include <cert.h>
#include <keyhi.h>
#include <nss.h>
#include <pk11pub.h>
#include <secitem.h>

#include <memory>

// Owners of what NSS hands out: each releases its object with the matching NSS call.
namespace nssowners {

template <typename T, void (*release)(T*)>
struct Releaser {
    void operator()(T* object) const {
        if (object != nullptr) release(object);
    }
};

// PR_FALSE frees the arena without zeroing its memory first.
inline void freeArena(PLArenaPool* arena) {
    PORT_FreeArena(arena, PR_FALSE);
}
// PR_TRUE frees the SECItem structure itself as well as its data, for items that NSS allocated
// whole.
inline void freeItem(SECItem* item) {
    SECITEM_FreeItem(item, PR_TRUE);
}
inline void shutdownContext(NSSInitContext* context) {
    NSS_ShutdownContext(context);
}

using Certificate =
    std::unique_ptr<CERTCertificate, Releaser<CERTCertificate, CERT_DestroyCertificate>>;
using CertificateList = std::unique_ptr<CERTCertList, Releaser<CERTCertList, CERT_DestroyCertList>>;
using PrivateKey =
    std::unique_ptr<SECKEYPrivateKey, Releaser<SECKEYPrivateKey, SECKEY_DestroyPrivateKey>>;
using PublicKey =
    std::unique_ptr<SECKEYPublicKey, Releaser<SECKEYPublicKey, SECKEY_DestroyPublicKey>>;
using Slot = std::unique_ptr<PK11SlotInfo, Releaser<PK11SlotInfo, PK11_FreeSlot>>;
using SlotList = std::unique_ptr<PK11SlotList, Releaser<PK11SlotList, PK11_FreeSlotList>>;
using Arena = std::unique_ptr<PLArenaPool, Releaser<PLArenaPool, freeArena>>;
using Item = std::unique_ptr<SECItem, Releaser<SECItem, freeItem>>;
using InitContext = std::unique_ptr<NSSInitContext, Releaser<NSSInitContext, shutdownContext>>;

// A SECItem whose data NSS allocated, held by value.
class ItemData {
public:
    ItemData() = default;
    ItemData(const ItemData&) = delete;
    ItemData& operator=(const ItemData&) = delete;
    // PR_FALSE frees only the data buffer, not the SECItem, which is a member of this object.
    ~ItemData() { SECITEM_FreeItem(&item, PR_FALSE); }

    SECItem item{siBuffer, nullptr, 0};
};

}  // namespace nssowners

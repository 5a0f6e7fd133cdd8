/*
 * Replaces the platform's certificate store with one backed by a single process-wide state that
 * tests fill through the fakestore functions. CertificateStore::openCurrentUser counts every
 * attempt, then throws the configured open failure or hands out a store. The store's findBySubject
 * throws the configured list failure, or else builds a new FakeCertificate for each entry whose
 * subject contains the search text, ignoring ASCII case, in the order the entries were set. Each
 * certificate answers every query from its own copy of the facts, so later changes to the state do
 * not reach handles already returned.
 */
#include "fakecertificatestore.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "asciicase.h"

namespace {

struct FakeState {
    std::vector<FakeCertificateFacts> certificates;
    long openFailure = 0;
    long listFailure = 0;
    int opens = 0;
};

// A function-local static, so the state exists on first use whatever the initialisation order;
// every store, certificate and fakestore call shares it.
FakeState& state() {
    static FakeState instance;
    return instance;
}

class FakeCertificate : public Certificate {
public:
    explicit FakeCertificate(FakeCertificateFacts facts) : facts(std::move(facts)) {}

    std::optional<std::string> simpleDisplayName() const override { return facts.displayName; }
    std::optional<std::string> emailName() const override { return facts.emailName; }
    // Returns the value of the first entry whose OID matches exactly; a later entry with the same
    // OID is never seen.
    std::optional<std::vector<std::uint8_t>> extensionValue(const std::string& oid) const override {
        for (const auto& [id, value] : facts.extensions) {
            if (id == oid) return value;
        }
        return std::nullopt;
    }
    KeyUsage keyUsage() const override { return facts.keyUsage; }
    bool canOpenPrivateKey() const override { return facts.privateKey; }
    std::int64_t notBefore() const override { return facts.notBefore; }
    std::int64_t notAfter() const override { return facts.notAfter; }
    std::vector<std::uint8_t> serialNumber() const override {
        return facts.serialLeastSignificantFirst;
    }
    std::vector<std::uint8_t> derEncoding() const override { return facts.der; }
    std::optional<std::string> issuerDisplayName() const override { return facts.issuerName; }
    std::string handleText() const override { return facts.label; }

private:
    FakeCertificateFacts facts;
};

class FakeCertificateStore : public CertificateStore {
public:
    std::vector<CertificateHandle> findBySubject(const std::string& text) const override {
        if (state().listFailure != 0) throw Failure(state().listFailure, "the fake store fails");
        const std::string wanted = asciicase::toLower(text);
        std::vector<CertificateHandle> found;
        for (const FakeCertificateFacts& facts : state().certificates) {
            // Case is folded on both sides, e.g. "alice" finds subject "CN=ALICE SMITH"; an empty
            // search text matches every certificate, since find of an empty string returns 0.
            if (asciicase::toLower(facts.subject).find(wanted) != std::string::npos) {
                found.push_back(std::make_shared<FakeCertificate>(facts));
            }
        }
        return found;
    }
};

}  // namespace

std::unique_ptr<CertificateStore> CertificateStore::openCurrentUser() {
    // Counted before the failure check, so failed opens are counted too.
    ++state().opens;
    if (state().openFailure != 0) throw Failure(state().openFailure, "the fake store is closed");
    return std::make_unique<FakeCertificateStore>();
}

namespace fakestore {

void setCertificates(std::vector<FakeCertificateFacts> certificates) {
    state().certificates = std::move(certificates);
    // Resets the count, so openCount covers only the opens after this set of certificates.
    state().opens = 0;
}

void setOpenFailure(long errorCode) {
    state().openFailure = errorCode;
}

void setListFailure(long errorCode) {
    state().listFailure = errorCode;
}

int openCount() {
    return state().opens;
}

}  // namespace fakestore

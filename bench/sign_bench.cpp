// Signing speed of the real host beside what bounds it, with one key for all (RSA-2048):
//   - NSS's own RSA signing rate with the key in the database (the limit: two signatures a
//     document), as a token key and as the session copy the host signs with;
//   - the host, end to end over its standard streams: 100 small documents, 100 documents of
//     2 KB, one request of about 10 MiB (with the host's peak memory), and nested documents;
//   - libxmlsec1 peers signing the same documents in-process with the same transforms;
//   - a key of its own on a SoftHSM2 token behind a PIN: the token's own signing rate through
//     NSS, the first request (the PIN dialogue, answered by the tests' scripted pinentry, and
//     the login) and 100 small documents.
// Prints "name value unit" lines; scripts/bench-sign puts them side by side as ratios.
#include <cert.h>
#include <keyhi.h>
#include <nss.h>
#include <pk11pub.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "benchdocuments.h"
#include "hostprocess.h"
#include "jsonxx.h"
#include "nssfixture.h"
#include "programrun.h"
#include "signerdetails.h"
#include "signrequests.h"
#include "softhsmtoken.h"
#include "tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kName[] = "Bench Signer";
const char kEmail[] = "bench@example.com";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string request(const std::vector<std::string>& documents, const std::string& abn) {
    return signrequests::sign(signerDetails(kName, kEmail, abn), documents).json();
}

// Seconds for the request; exits when the answer is not the expected kind.
double timeRequest(HostProcess& host, const std::string& body, bool expectOk = true) {
    const auto start = Clock::now();
    const auto answer = host.request(body, 600000);
    const double seconds = secondsSince(start);
    const bool ok = answer && answer->find("\"result\": \"ok\"") != std::string::npos;
    if (!answer || ok != expectOk) {
        std::fprintf(stderr, "unexpected answer: %s\n",
                     answer ? answer->substr(0, 300).c_str() : "none");
        std::exit(1);
    }
    return seconds;
}

// Signatures per second that PK11_Sign makes with the key over a SHA-256 digest.
double nssSignaturesPerSecond(SECKEYPrivateKey* key) {
    // DigestInfo of a SHA-256 digest, as an RSA signature of XML-Security-C signs it.
    std::vector<unsigned char> digestInfo = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60,
                                             0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02,
                                             0x01, 0x05, 0x00, 0x04, 0x20};
    digestInfo.resize(digestInfo.size() + 32, 0x5a);
    SECItem encoded{siBuffer, digestInfo.data(), static_cast<unsigned>(digestInfo.size())};
    SECItem signature{siBuffer, nullptr, 0};
    const int length = PK11_SignatureLen(key);
    std::vector<unsigned char> out(static_cast<std::size_t>(length));
    int count = 0;
    const auto start = Clock::now();
    while (secondsSince(start) < 2.0) {
        signature.data = out.data();
        signature.len = static_cast<unsigned>(length);
        if (PK11_Sign(key, &signature, &encoded) != SECSuccess) std::exit(1);
        ++count;
    }
    return count / secondsSince(start);
}

// NSS's signing rate with the key of the database's first user certificate, logging in to
// its token with the PIN when one is given. Lines start with the prefix.
void measureNss(const std::string& database, const std::string& prefix = "nss",
                const std::string& pin = "") {
    NSSInitContext* context = NSS_InitContext(("sql:" + database).c_str(), "", "", SECMOD_DB,
                                              nullptr, NSS_INIT_READONLY | NSS_INIT_NOROOTINIT);
    if (context == nullptr) std::exit(1);
    CERTCertList* list = PK11_ListCerts(PK11CertListUser, nullptr);
    if (list == nullptr || CERT_LIST_EMPTY(list)) std::exit(1);
    CERTCertificate* certificate = CERT_LIST_HEAD(list)->cert;
    if (!pin.empty() && (certificate->slot == nullptr ||
                         PK11_CheckUserPassword(certificate->slot, pin.c_str()) != SECSuccess)) {
        std::exit(1);
    }
    SECKEYPrivateKey* key = PK11_FindKeyByAnyCert(certificate, nullptr);
    if (key == nullptr) std::exit(1);
    SECKEYPrivateKey* session = PK11_CopyTokenPrivKeyToSessionPrivKey(key->pkcs11Slot, key);
    std::printf("%s_token_key_signatures_per_second %.1f sigs/s\n", prefix.c_str(),
                nssSignaturesPerSecond(key));
    if (session != nullptr) {
        std::printf("%s_session_key_signatures_per_second %.1f sigs/s\n", prefix.c_str(),
                    nssSignaturesPerSecond(session));
        SECKEY_DestroyPrivateKey(session);
    }
    SECKEY_DestroyPrivateKey(key);
    CERT_DestroyCertList(list);
    NSS_ShutdownContext(context);
}

// Peak resident memory of a running process, in bytes.
long peakMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) * 1024;
    }
    return 0;
}

void measureDocuments(HostProcess& host, const std::string& abn, const char* name,
                      const std::function<std::string(int)>& make) {
    std::vector<std::string> documents;
    for (int i = 0; i < 100; ++i) documents.push_back(make(i));
    const std::string body = request(documents, abn);
    timeRequest(host, body);  // warm-up: libraries loaded, certificate selected, key opened
    std::vector<double> seconds;
    for (int run = 0; run < 7; ++run) seconds.push_back(timeRequest(host, body));
    std::printf("host_%s_documents_per_second %.1f docs/s\n", name, 100.0 / median(seconds));
}

void runPeer(const std::string& program, const std::vector<std::string>& arguments,
             const char* prefix) {
    const ProgramRun run = runProgram(program, arguments, {}, "", 300000);
    if (run.status != 0) {
        std::fprintf(stderr, "%s failed: %s\n", program.c_str(), run.err.c_str());
        std::exit(1);
    }
    std::size_t start = 0;
    while (start < run.out.size()) {
        const std::size_t end = run.out.find('\n', start);
        std::printf("%s_%s\n", prefix, run.out.substr(start, end - start).c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// The same signer with a key of its own on a SoftHSM2 token, which a database reaches through
// the module modutil registered.
void measureToken(const std::string& home, const CertificateSpec& spec) {
    const char pin[] = "bench-pin-1234";
    TempDir folder("tarn-bench-token");
    NssFixture store(folder.path() + "/store");
    SoftHsmToken token(folder.path() + "/token", "Bench Token", pin);
    token.addTo(store);
    token.addCertificate(store, spec);
    measureNss(store.path(), "softhsm", pin);

    writeFile(folder.file("pinentry-script"), std::string("pin ") + pin + "\n");
    HostProcess::Options options;
    options.environment = hostEnvironment(home);
    options.environment["TARN_NSS_DB"] = store.path();
    options.environment["SOFTHSM2_CONF"] = token.configPath();
    options.environment["TARN_PINENTRY"] = TARN_FAKE_PINENTRY_PATH;
    options.environment["TARN_TEST_PINENTRY_SCRIPT"] = folder.file("pinentry-script");
    options.environment["DISPLAY"] = ":bench";
    HostProcess host(options);
    const double first = timeRequest(host, request({benchdocuments::small(0)}, *spec.abn));
    std::printf("host_softhsm_first_request_seconds %.3f s\n", first);
    measureDocuments(host, *spec.abn, "softhsm_small", benchdocuments::small);
    host.closeInput();
    host.waitExit();
}

}  // namespace

int main() {
    TempDir home("tarn-bench-home");
    TempDir data("tarn-bench-db");
    NssFixture store(data.path());
    CertificateSpec spec;
    spec.label = "bench";
    spec.commonName = kName;
    spec.emailAltNames = {kEmail};
    const IssuedCertificate certificate = store.add(spec);
    const std::string database = store.path();

    measureNss(database);

    HostProcess::Options options;
    options.environment = hostEnvironment(home.path());
    options.environment["TARN_NSS_DB"] = database;
    {
        HostProcess host(options);
        measureDocuments(host, *spec.abn, "small", benchdocuments::small);
        measureDocuments(host, *spec.abn, "2kb", benchdocuments::twoKilobytes);
        for (const std::size_t depth : {1000, 2000, 5000, 20000}) {
            // Up to the host's bound the document is signed; deeper ones are refused.
            const std::string body = request({benchdocuments::nested(depth)}, *spec.abn);
            std::vector<double> seconds;
            for (int run = 0; run < 3; ++run) {
                seconds.push_back(timeRequest(host, body, depth <= 2000));
            }
            std::printf("host_depth_%zu_seconds %.3f s\n", depth, median(seconds));
        }
        host.closeInput();
        host.waitExit();
    }
    {
        // A fresh host, so that its peak memory is that of the large request.
        HostProcess host(options);
        const std::string body = request({benchdocuments::large()}, *spec.abn);
        const double seconds = timeRequest(host, body);
        std::printf("host_large_request_bytes %zu bytes\n", body.size());
        std::printf("host_large_request_seconds %.3f s\n", seconds);
        std::printf("host_large_request_peak_memory %ld bytes\n", peakMemory(host.pid()));
        host.closeInput();
        host.waitExit();
    }

    runPeer(TARN_XMLSEC_PEER_NSS, {database, certificate.pemPath}, "xmlsec_nss");
    runPeer(TARN_XMLSEC_PEER_OPENSSL, {store.userKeyPemPath(), certificate.pemPath},
            "xmlsec_openssl");

    measureToken(home.path(), spec);
    return 0;
}

/*
 * Keeps a test NSS database in a folder. Certificates issued through testcertificates are queued
 * by add and imported only when path() runs. path() creates the database with certutil once, then
 * packs every queued certificate into one PKCS#12 file for pk12util. External tools run through
 * runTool, with their output kept in log files. storeOrder opens the database read-only through
 * NSS itself and lists the nicknames of its user certificates.
 */
#include "nssfixture.h"

#include <cert.h>
#include <fcntl.h>
#include <nss.h>
#include <openssl/pem.h>
#include <pk11pub.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "opensslowners.h"
#include "tempdir.h"

extern char** environ;

namespace {

// Encrypts the key bag, keys the MAC of every generated PKCS#12 file and is handed to pk12util
// through -W.
const char kPkcs12Password[] = "fixture";

using namespace opensslowners;

// The key every certificate with a private key shares.
KeyPtr sharedUserKey() {
    const std::string pem = testcertificates::userKeyPem();
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    // A failed BIO gives a null key, and check then throws.
    KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    check(key != nullptr, "reading the user key");
    return key;
}

void writePem(const std::string& path, const std::string& pem) {
    // A file that exists is left as it is, so repeated calls write it only once.
    if (!std::filesystem::exists(path)) writeFile(path, pem);
}

}  // namespace

void runTool(const std::vector<std::string>& arguments, const std::string& logPath) {
    // The pointers point into arguments, which outlives the spawn; posix_spawnp searches argv[0]
    // on PATH.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so a tool that asks for an answer gets end of input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The dup2 runs after the open, so standard error goes to the same log file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
    int status = 0;
    // waitpid is repeated while it fails, as when a signal interrupts it.
    while (waitpid(child, &status, 0) < 0) {
    }
    // A non-zero exit or a death by signal throws with the whole log in the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments[0] + " failed: " + readFile(logPath));
    }
}

std::int64_t NssFixture::now() {
    return testcertificates::now();
}

NssFixture::NssFixture(std::string folder, std::string password)
    : folder_(std::move(folder)), database_(folder_ + "/nssdb"), password_(std::move(password)) {
    std::filesystem::create_directories(folder_);
}

IssuedCertificate NssFixture::add(const CertificateSpec& spec) {
    IssuedCertificate issued = testcertificates::issueInto(folder_, spec);
    // Only the order and the private-key flag are kept here; nothing touches the database until
    // path().
    queued_.emplace_back(issued, spec.withPrivateKey);
    return issued;
}

IssuedCertificate NssFixture::issueForKey(const CertificateSpec& spec, const Bytes& publicKeyInfo) {
    return testcertificates::issueInto(folder_, spec, publicKeyInfo);
}

std::string NssFixture::path() {
    // The database is created once, but importQueued runs on every call, so certificates added
    // after an earlier path() arrive on the next one.
    if (!created_) {
        std::filesystem::create_directories(database_);
        if (password_.empty()) {
            // An empty password creates the database with --empty-password. Otherwise the password
            // goes to certutil through a file, followed by a newline.
            runTool({"certutil", "-N", "-d", "sql:" + database_, "--empty-password"},
                    folder_ + "/certutil.log");
        } else {
            const std::string passwordFile = folder_ + "/database-password";
            writeFile(passwordFile, password_ + "\n");
            runTool({"certutil", "-N", "-d", "sql:" + database_, "-f", passwordFile},
                    folder_ + "/certutil.log");
        }
        created_ = true;
    }
    importQueued();
    return database_;
}

void NssFixture::importQueued() {
    // With nothing queued, no tool runs and imports_ stays unchanged.
    if (queued_.empty()) return;
    // One PKCS#12 file: the shared user key paired with the first certificate that has it; the
    // other certificates as plain certificate bags. NSS links every certificate whose public key
    // has a private key in the database to that key.
    STACK_OF(PKCS12_SAFEBAG)* certificateBags = nullptr;
    STACK_OF(PKCS12_SAFEBAG)* keyBags = nullptr;
    const unsigned char keyId[] = "user-key";
    // sizeof counts the terminating zero of the literal: 9, minus 1 gives the 8 id bytes.
    const int keyIdLength = static_cast<int>(sizeof keyId - 1);
    bool keyAdded = false;
    const KeyPtr key = sharedUserKey();
    for (const auto& [issued, withPrivateKey] : queued_) {
        const unsigned char* data = issued.der.data();
        X509Ptr certificate(d2i_X509(nullptr, &data, static_cast<long>(issued.der.size())));
        check(certificate != nullptr, "certificate decoding");
        PKCS12_SAFEBAG* bag = PKCS12_add_cert(&certificateBags, certificate.get());
        check(bag && PKCS12_add_friendlyname_utf8(bag, issued.label.c_str(), -1),
              "certificate bag");
        // keyAdded limits the file to one key bag. Later certificates with a private key get no
        // local key id.
        if (withPrivateKey && !keyAdded) {
            check(PKCS12_add_localkeyid(bag, const_cast<unsigned char*>(keyId), keyIdLength),
                  "certificate key id");
            PKCS12_SAFEBAG* keyBag =
                PKCS12_add_key(&keyBags, key.get(), 0, 2048, NID_aes_256_cbc, kPkcs12Password);
            check(
                keyBag &&
                    PKCS12_add_localkeyid(keyBag, const_cast<unsigned char*>(keyId), keyIdLength) &&
                    PKCS12_add_friendlyname_utf8(keyBag, issued.label.c_str(), -1),
                "key bag");
            keyAdded = true;
        }
    }
    STACK_OF(PKCS7)* safes = nullptr;
    // keyBags stays null when no queued certificate asked for a private key, and then only the
    // certificate safe is packed.
    const bool packed = PKCS12_add_safe(&safes, certificateBags, -1, 0, nullptr) &&
                        (keyBags == nullptr || PKCS12_add_safe(&safes, keyBags, -1, 0, nullptr));
    // Both stacks are freed whether or not packing worked, before any check below can throw.
    sk_PKCS12_SAFEBAG_pop_free(certificateBags, PKCS12_SAFEBAG_free);
    sk_PKCS12_SAFEBAG_pop_free(keyBags, PKCS12_SAFEBAG_free);
    Pkcs12Ptr p12(packed ? PKCS12_add_safes(safes, 0) : nullptr);
    sk_PKCS7_pop_free(safes, PKCS7_free);
    check(
        p12 && PKCS12_set_mac(p12.get(), kPkcs12Password, -1, nullptr, 0, 2048, EVP_sha256()) == 1,
        "PKCS#12 file");
    // The counter gives each import its own file: import-1.p12, then import-2.p12.
    const std::string p12Path = folder_ + "/import-" + std::to_string(++imports_) + ".p12";
    {
        // The inner scope closes the BIO, so the file is complete on disk before pk12util reads
        // it.
        BioPtr out(BIO_new_file(p12Path.c_str(), "wb"));
        check(out && i2d_PKCS12_bio(out.get(), p12.get()) == 1, "PKCS#12 writing");
    }
    // -K passes the database password, which is an empty argument for a database without one.
    runTool({"pk12util", "-i", p12Path, "-d", "sql:" + database_, "-W", kPkcs12Password, "-K",
             password_},
            folder_ + "/pk12util.log");
    // The queue is cleared only after a successful import; a throw above leaves it queued.
    queued_.clear();
}

std::string NssFixture::caPemPath(const Bytes& aki) {
    // The name uses only the first eight characters of hexText(aki).
    const std::string pemPath = folder_ + "/ca-" + hexText(aki).substr(0, 8) + ".pem";
    writePem(pemPath, testcertificates::caPem(aki));
    return pemPath;
}

std::string NssFixture::userKeyPemPath() {
    const std::string pemPath = folder_ + "/user-key.pem";
    writePem(pemPath, testcertificates::userKeyPem());
    return pemPath;
}

std::vector<std::string> NssFixture::storeOrder() {
    // Going through path() creates the database and imports anything queued before NSS reads it.
    const std::string database = "sql:" + path();
    NSSInitContext* context = NSS_InitContext(database.c_str(), "", "", SECMOD_DB, nullptr,
                                              NSS_INIT_READONLY | NSS_INIT_NOROOTINIT);
    check(context != nullptr, "opening " + database);
    std::vector<std::string> labels;
    // A null list leaves labels empty.
    if (CERTCertList* list = PK11_ListCerts(PK11CertListUserUnique, nullptr)) {
        for (CERTCertListNode* node = CERT_LIST_HEAD(list); !CERT_LIST_END(node, list);
             node = CERT_LIST_NEXT(node)) {
            // A certificate without a nickname still takes a place, as an empty label.
            labels.push_back(node->cert->nickname ? node->cert->nickname : "");
        }
        CERT_DestroyCertList(list);
    }
    NSS_ShutdownContext(context);
    return labels;
}

/*
 * Fills a Wine prefix's certificate store by running the wine-certstore test program inside that
 * prefix, keeping issued PEM files, CA files and the shared user key in one host folder. The
 * constructor writes the key and then clears the store, so each instance starts with an empty
 * store. add, deleteKey, clear and storeOrder all go through certstore, which throws with the
 * program's output on a nonzero status. thumbprint hashes the DER bytes locally, so its result can
 * be compared with the entries storeOrder parses from the list output.
 */
#include "winecertstore.h"

#include <openssl/sha.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tempdir.h"
#include "windowsbuild.h"

WineCertStore::WineCertStore(const WinePrefix& prefix, std::string folder)
    : prefix_(prefix), folder_(std::move(folder)), keyPath_(folder_ + "/user-key.pkcs1.pem") {
    std::filesystem::create_directories(folder_);
    writeFile(keyPath_, testcertificates::userKeyPkcs1Pem());
    clear();
}

std::string WineCertStore::certstore(const std::vector<std::string>& arguments) const {
    const ProgramRun run = prefix_.run(windowsbuild::testProgram("wine-certstore"), arguments);
    if (run.status != 0) {
        std::string command = "wine-certstore";
        for (const std::string& argument : arguments) command += " " + argument;
        throw std::runtime_error(command + " failed (" + std::to_string(run.status) +
                                 "): " + run.out + run.err);
    }
    return run.out;
}

IssuedCertificate WineCertStore::add(const CertificateSpec& spec,
                                     const RecordedProvider& provider) {
    const IssuedCertificate issued = testcertificates::issueInto(folder_, spec);
    // wine-certstore runs inside Wine, so host file paths are turned into Windows paths before
    // being passed to it.
    const std::string pem = WinePrefix::windowsPath(issued.pemPath);
    if (spec.withPrivateKey) {
        certstore({"add", pem, WinePrefix::windowsPath(keyPath_), "--provider", provider.name,
                   "--provider-type", std::to_string(provider.type)});
    } else {
        certstore({"add-cert", pem});
    }
    return issued;
}

void WineCertStore::deleteKey(const IssuedCertificate& certificate) {
    certstore({"delete-key", WinePrefix::windowsPath(certificate.pemPath)});
}

void WineCertStore::clear() {
    certstore({"clear"});
}

std::string WineCertStore::caPemPath(const Bytes& aki) {
    // CA files are named by the first 8 hex digits of the identifier and written only once; a
    // later call with the same digits returns the existing file.
    const std::string path = folder_ + "/ca-" + hexText(aki).substr(0, 8) + ".pem";
    if (!std::filesystem::exists(path)) writeFile(path, testcertificates::caPem(aki));
    return path;
}

std::vector<std::string> WineCertStore::storeOrder() const {
    std::vector<std::string> thumbprints;
    std::istringstream lines(certstore({"list"}));
    std::string line;
    while (std::getline(lines, line)) {
        // The thumbprint is the text before a line's first tab; a line without a tab is taken
        // whole, and blank lines are skipped.
        if (!line.empty()) thumbprints.push_back(line.substr(0, line.find('\t')));
    }
    return thumbprints;
}

std::string WineCertStore::thumbprint(const IssuedCertificate& certificate) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(certificate.der.data(), certificate.der.size(), digest);
    return hexText(Bytes(digest, digest + SHA_DIGEST_LENGTH));
}

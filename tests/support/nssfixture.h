#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testcertificates.h"

// A fresh NSS database (with an empty password unless one is given) that receives test certificates
// (testcertificates.h), as the user's certificate store does.
//
//   NssFixture store(dir.path());          // or NssFixture(dir.path(), "password")
//   store.add(spec);                       // any number; the first use of path() imports them
//   env["TARN_NSS_DB"] = store.path();
//   xmlsec1 ... --trusted-pem store.caPemPath()

class NssFixture {
public:
    // The database goes into folder/"nssdb"; PEM files into folder (created when missing). A
    // password protects the database's keys as Firefox's primary password does (certutil -W).
    explicit NssFixture(std::string folder, std::string password = std::string());
    NssFixture(const NssFixture&) = delete;
    NssFixture& operator=(const NssFixture&) = delete;

    // Issues the certificate and queues it for import (in the order of the calls).
    IssuedCertificate add(const CertificateSpec& spec);
    // Issues the certificate for a key held elsewhere (its DER SubjectPublicKeyInfo) without
    // importing it; withPrivateKey of the spec does not matter.
    IssuedCertificate issueForKey(const CertificateSpec& spec, const Bytes& publicKeyInfo);
    // The database folder (plain path, for TARN_NSS_DB), created and filled with every queued
    // certificate first.
    std::string path();
    // PEM file of the CA with the given key identifier (the default CA without one).
    std::string caPemPath(const Bytes& aki = defaultAki());
    // PEM file of the private key shared by every certificate with a private key.
    std::string userKeyPemPath();
    // Labels of the database's user certificates in the order NSS lists them.
    std::vector<std::string> storeOrder();

    // Seconds since 1970-01-01 UTC, now.
    static std::int64_t now();

private:
    void importQueued();

    std::string folder_;
    std::string database_;
    std::string password_;
    bool created_ = false;
    std::vector<std::pair<IssuedCertificate, bool>> queued_;  // with private key?
    int imports_ = 0;
};

// Runs a tool (searched on PATH) with its output going to a log file; throws with that output
// when it fails.
void runTool(const std::vector<std::string>& arguments, const std::string& logPath);

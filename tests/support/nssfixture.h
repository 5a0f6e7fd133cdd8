#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testcertificates.h"

// A fresh NSS database (empty password) that receives test certificates (testcertificates.h),
// as the user's certificate store does.
//
//   NssFixture store(dir.path());
//   store.add(spec);                       // any number; the first use of path() imports them
//   env["TARN_NSS_DB"] = store.path();
//   xmlsec1 ... --trusted-pem store.caPemPath()

class NssFixture {
public:
    // The database goes into folder/"nssdb"; PEM files into folder (created when missing).
    explicit NssFixture(std::string folder);
    NssFixture(const NssFixture&) = delete;
    NssFixture& operator=(const NssFixture&) = delete;

    // Issues the certificate and queues it for import (in the order of the calls).
    IssuedCertificate add(const CertificateSpec& spec);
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
    bool created_ = false;
    std::vector<std::pair<IssuedCertificate, bool>> queued_;  // with private key?
    int imports_ = 0;
};

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostprocess.h"
#include "jsonxx.h"
#include "signrequests.h"
#include "tempdir.h"
#include "winecertstore.h"
#include "winehost.h"
#include "wineprefix.h"

// What the tests of the Windows host share: the prefix, a folder for files, an emptied "MY"
// store on first use, and a log file that starts empty for each test.
class WineHostTest : public ::testing::Test {
protected:
    void SetUp() override;

    const WinePrefix& prefix() const { return WinePrefix::fromEnvironment(); }
    WineCertStore& store();
    // The host's log as the test left it.
    std::string log() const;

    std::unique_ptr<HostProcess> startHost(const std::map<std::string, std::string>& env = {}) {
        return winehost::startOverStandardStreams(prefix(), env);
    }
    // Sends the request and returns the parsed answer (a failure when there is none).
    jsonxx::Object send(HostProcess& host, const jsonxx::Object& request);

    TempDir files{"tarn-wine-test"};

private:
    std::unique_ptr<WineCertStore> store_;
};

// User details of a request.
jsonxx::Object userDetails(const std::string& name, const std::string& email,
                           const std::string& abn, const std::vector<std::string>& akis);
// A version request with user details.
jsonxx::Object versionRequest(const jsonxx::Object& details);
// The signed documents of an answer, decoded.
std::vector<std::string> signedDocuments(const jsonxx::Object& response);
// How often part occurs in text.
int count(const std::string& text, const std::string& part);

/*
 * Implements the shared fixture for tests that drive the Windows host under Wine, plus free
 * helpers that build requests and take answers apart. SetUp clears the host's log before each
 * test, so log() sees only that test's output. store() builds the certificate store on first use
 * and keeps it for the rest of the test. send() records a test failure instead of throwing when
 * there is no parseable answer.
 */
#include "winehosttest.h"

#include <filesystem>

#include "base64.h"
#include "responsefields.h"

void WineHostTest::SetUp() {
    // Removing a log that does not exist just returns false, so the first test of a run passes
    // too.
    std::filesystem::remove(winehost::logPath(prefix()));
}

WineCertStore& WineHostTest::store() {
    // Built on the first call only; later calls reuse the same store, whose file lives in the
    // test's temporary folder.
    if (!store_) store_ = std::make_unique<WineCertStore>(prefix(), files.file("store"));
    return *store_;
}

std::string WineHostTest::log() const {
    return readFile(winehost::logPath(prefix()));
}

jsonxx::Object WineHostTest::send(HostProcess& host, const jsonxx::Object& request) {
    const auto answer = host.request(request.json());
    jsonxx::Object response;
    // The answer is parsed only when one came back. On failure the message shows the raw answer or
    // "no answer", and an empty object is still returned.
    EXPECT_TRUE(answer && response.parse(*answer)) << (answer ? *answer : "no answer");
    return response;
}

jsonxx::Object userDetails(const std::string& name, const std::string& email,
                           const std::string& abn, const std::vector<std::string>& akis) {
    jsonxx::Array aki;
    for (const std::string& a : akis) aki << a;
    jsonxx::Object details;
    details << "name" << name << "email" << email << "abn" << abn << "aki" << aki;
    return details;
}

jsonxx::Object versionRequest(const jsonxx::Object& details) {
    jsonxx::Object request;
    request << "type"
            << "version"
            << "user_details" << details;
    return request;
}

std::vector<std::string> signedDocuments(const jsonxx::Object& response) {
    std::vector<std::string> documents;
    // An answer without a "signed_data" array yields an empty list rather than a failure.
    if (!response.has<jsonxx::Array>("signed_data")) return documents;
    const jsonxx::Array& data = response.get<jsonxx::Array>("signed_data");
    for (std::size_t i = 0; i < data.size(); ++i) {
        documents.push_back(
            Base64::decode(responsefields::text(data.get<jsonxx::Object>(i), "data")));
    }
    return documents;
}

int count(const std::string& text, const std::string& part) {
    int found = 0;
    // Searching again from one past each match counts overlapping matches: count("aaa", "aa") is
    // 2.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

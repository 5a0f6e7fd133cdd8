// Time of one certificate selection in a user store of 1000 certificates.
#include <benchmark/benchmark.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "certificateselection.h"
#include "nssfixture.h"
#include "tempdir.h"
#include "userdetails.h"

namespace {

const int kCertificates = 1000;
const int kAuthorities = 10;

std::string userName(int i) {
    return "Bench User " + std::to_string(i % 100);
}

// 1000 certificates of 100 users (ten each, from ten CAs, with different expiry dates), made
// once per run; the selection reads them through TARN_NSS_DB.
class BenchStore {
public:
    BenchStore() {
        const std::int64_t now = NssFixture::now();
        for (int i = 0; i < kCertificates; ++i) {
            CertificateSpec spec;
            spec.label = "bench" + std::to_string(i);
            spec.commonName = userName(i);
            spec.emailAltNames = {"user" + std::to_string(i % 100) + "@example.com"};
            spec.aki = testAki(i / 100 % kAuthorities);
            spec.notAfter = now + (30 + (i * 37) % 700) * 86400;
            spec.serial = {0x10, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
            store.add(spec);
        }
        setenv("TARN_NSS_DB", store.path().c_str(), 1);
        setenv("HOME", folder.path().c_str(), 1);
        log4cplus::Logger root = log4cplus::Logger::getRoot();
        root.setLogLevel(log4cplus::INFO_LOG_LEVEL);
        root.addAppender(log4cplus::SharedAppenderPtr(new log4cplus::NullAppender()));
    }

    // The details of user 7 with the AKI list of the last three CAs.
    UserDetails details() const {
        UserDetails details;
        details.name = userName(7);
        details.email = "user7@example.com";
        details.abn = "51824753556";
        for (int a = kAuthorities - 1; a >= kAuthorities - 3; --a)
            details.aki.push_back(hexText(testAki(a)));
        return details;
    }

private:
    TempDir folder{"tarn-bench"};
    NssFixture store{folder.path()};
};

BenchStore& benchStore() {
    static BenchStore instance;
    return instance;
}

// A full search: the store is read and every certificate of the user is checked.
void BM_SelectionIn1000Certificates(benchmark::State& state) {
    const UserDetails details = benchStore().details();
    CertificateSelection& selection = CertificateSelection::getInstance();
    for (auto _ : state) {
        selection.reset();
        selection.initialise(details);
        benchmark::DoNotOptimize(selection.getEncodedCertificate().size());
    }
}
BENCHMARK(BM_SelectionIn1000Certificates)->Unit(benchmark::kMillisecond);

// The same details again: the remembered selection is reused.
void BM_ReusedSelection(benchmark::State& state) {
    const UserDetails details = benchStore().details();
    CertificateSelection& selection = CertificateSelection::getInstance();
    selection.initialise(details);
    for (auto _ : state) {
        selection.initialise(details);
        benchmark::DoNotOptimize(selection.getEncodedCertificate().size());
    }
}
BENCHMARK(BM_ReusedSelection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

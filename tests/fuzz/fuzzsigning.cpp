/*
 * Builds once per process the signing environment the fuzz targets share, and checks their outputs
 * for the local file's content. prepare runs all its setup in the initializer of a static bool, so
 * later calls do nothing. The order matters: the database and its certificate exist and
 * TARN_NSS_DB points at them before the signer and the certificate selection are initialised.
 */
#include "fuzzsigning.h"

#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <cstdlib>
#include <fstream>

#include "certificateselection.h"
#include "nssfixture.h"
#include "tempdir.h"
#include "xmlsigner.h"

namespace fuzzsigning {

namespace {

constexpr const char* signerName = "Fuzz Signer";
constexpr const char* signerEmail = "fuzz.signer@example.test";
constexpr const char* signerAbn = "51824753556";

}  // namespace

jsonxx::Object userDetails() {
    jsonxx::Array aki;
    // The "aki" member is an array holding one entry, the hex text of defaultAki().
    aki << hexText(defaultAki());
    jsonxx::Object details;
    details << "name" << signerName << "email" << signerEmail << "abn" << signerAbn << "aki" << aki;
    return details;
}

void prepare() {
    static const bool prepared = [] {
        log4cplus::Logger::getRoot().setLogLevel(log4cplus::OFF_LOG_LEVEL);
        std::ofstream(localFilePath) << localFileContent;
        // Kept for the life of the process: the database stays open until it ends.
        static TempDir folder("tarn-fuzz");
        static NssFixture store(folder.path());
        CertificateSpec spec;
        spec.label = "fuzz";
        spec.commonName = signerName;
        spec.emailAltNames = {signerEmail};
        spec.abn = signerAbn;
        store.add(spec);
        // The last argument replaces any TARN_NSS_DB already in the environment.
        setenv("TARN_NSS_DB", store.path().c_str(), 1);
        XMLSigner::getInstance().initialise(XMLSigner::RSA_SHA256);
        CertificateSelection::getInstance().initialise(userDetails());
        return true;
    }();
    (void)prepared;
}

void checkNoLocalContent(const std::string& output, const std::vector<std::string>& carried) {
    // Content in the output is excused when any carried text holds it; only otherwise does the
    // check abort.
    if (output.find(localFileContent) == std::string::npos) return;
    for (const std::string& text : carried) {
        if (text.find(localFileContent) != std::string::npos) return;
    }
    std::abort();
}

}  // namespace fuzzsigning

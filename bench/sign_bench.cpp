// Throughput of the real host for "sign" requests: documents per second for one request of
// 100 small documents (two signatures each), the time of one request of about 10 MiB, and
// the time of one document whose CounterpartData holds elements nested 1000, 5000 and 20000
// deep.
// Prints "name value unit" lines; scripts/bench-sign puts them beside openssl speed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base64.h"
#include "hostprocess.h"
#include "jsonxx.h"
#include "nssfixture.h"
#include "tempdir.h"

namespace {

const char kName[] = "Bench Signer";
const char kEmail[] = "bench@example.com";

std::string request(const std::vector<std::string>& documents, const std::string& abn) {
    jsonxx::Array aki;
    aki << hexText(defaultAki());
    jsonxx::Object details;
    details << "name" << kName << "email" << kEmail << "abn" << abn << "aki" << aki;
    jsonxx::Array data;
    for (const std::string& xml : documents) {
        jsonxx::Object document;
        document << "data" << Base64::encode(xml);
        data << document;
    }
    jsonxx::Object object;
    object << "type"
           << "sign"
           << "user_details" << details << "xml_data" << data;
    return object.json();
}

std::string smallDocument(int n) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Form id=\"" + std::to_string(n) +
           "\"><CounterpartData><Party>Buyer " + std::to_string(n) +
           "</Party><Amount>100.00</Amount></CounterpartData><RenderedData><p>Rendered text of "
           "form " +
           std::to_string(n) + "</p></RenderedData></Form>";
}

// A document whose request body stays just under the 10 MiB frame limit.
std::string largeDocument() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Form><CounterpartData><Party>Buyer</Party>"
        "</CounterpartData><RenderedData>";
    const std::string line = "<p>Line of rendered text with some content 0123456789.</p>";
    while (xml.size() + line.size() < 7700000) xml += line;
    return xml + "</RenderedData></Form>";
}

// Elements nested depth deep inside CounterpartData.
std::string deepDocument(int depth) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Form><CounterpartData>";
    for (int i = 0; i < depth; ++i) xml += "<n>";
    xml += "x";
    for (int i = 0; i < depth; ++i) xml += "</n>";
    return xml + "</CounterpartData><RenderedData>r</RenderedData></Form>";
}

double timeRequest(HostProcess& host, const std::string& body) {
    const auto start = std::chrono::steady_clock::now();
    const auto answer = host.request(body, 600000);
    const auto end = std::chrono::steady_clock::now();
    if (!answer || answer->find("\"result\": \"ok\"") == std::string::npos) {
        std::fprintf(stderr, "sign request failed: %s\n",
                     answer ? answer->substr(0, 300).c_str() : "no answer");
        std::exit(1);
    }
    return std::chrono::duration<double>(end - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    store.add(spec);

    HostProcess::Options options;
    options.environment = hostEnvironment(home.path());
    options.environment["TARN_NSS_DB"] = store.path();
    HostProcess host(options);

    std::vector<std::string> documents;
    for (int i = 0; i < 100; ++i) documents.push_back(smallDocument(i));
    const std::string small = request(documents, *spec.abn);
    timeRequest(host, small);  // warm-up: libraries loaded, certificate selected
    std::vector<double> seconds;
    for (int run = 0; run < 7; ++run) seconds.push_back(timeRequest(host, small));
    const double perRequest = median(seconds);
    std::printf("small_request_seconds %.4f s\n", perRequest);
    std::printf("documents_per_second %.1f docs/s\n", 100.0 / perRequest);
    std::printf("signatures_per_second %.1f sigs/s\n", 200.0 / perRequest);

    const std::string large = request({largeDocument()}, *spec.abn);
    std::printf("large_request_bytes %zu bytes\n", large.size());
    std::vector<double> largeSeconds;
    for (int run = 0; run < 3; ++run) largeSeconds.push_back(timeRequest(host, large));
    std::printf("large_request_seconds %.3f s\n", median(largeSeconds));

    for (int depth : {1000, 5000, 20000}) {
        const std::string deep = request({deepDocument(depth)}, *spec.abn);
        std::vector<double> deepSeconds;
        for (int run = 0; run < 3; ++run) deepSeconds.push_back(timeRequest(host, deep));
        std::printf("depth_%d_seconds %.3f s\n", depth, median(deepSeconds));
    }

    host.closeInput();
    host.waitExit();
    return 0;
}

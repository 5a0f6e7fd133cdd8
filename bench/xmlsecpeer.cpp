// A libxmlsec1 peer of the host: signs the benchmark documents in-process with the same two
// signatures and the same transforms (XPath Filter 2.0 intersect "//" + name, enveloped,
// Canonical XML 1.0 with comments, RSA-SHA256 with its key value and certificate), and prints
// "name value unit" lines.
//   xmlsec_peer_nss     NSS-DATABASE CERT.pem
//   xmlsec_peer_openssl KEY.pem      CERT.pem
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "benchdocuments.h"
#include "xmlsecpeer.h"

namespace {

// Every libxml2 or libxmlsec1 failure ends the process with status 1, which runPeer in sign_bench
// reports as a failed peer.
void fail(const char* what) {
    std::fprintf(stderr, "xmlsec peer: %s failed\n", what);
    std::exit(1);
}

// Depth-first search with an explicit stack, so deep documents do not deepen the call stack.
// Children are pushed in order and popped last first, so the match returned is the first one met
// in that order, not necessarily the first in document order. A missing element is fatal.
xmlNodePtr onlyElement(xmlDocPtr document, const char* name) {
    std::vector<xmlNodePtr> pending = {xmlDocGetRootElement(document)};
    while (!pending.empty()) {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name)) return node;
        for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
            pending.push_back(child);
        }
    }
    fail("finding an element");
    return nullptr;
}

void signElement(xmlDocPtr document, const char* name, xmlSecKeyPtr key) {
    // Signed with Canonical XML 1.0 with comments and the backend's RSA-SHA256. The signature is
    // appended as the last child of the element it signs, which is what lets the enveloped
    // transform find and drop it.
    xmlNodePtr signature = xmlSecTmplSignatureCreate(
        document, xmlSecTransformInclC14NWithCommentsId, peerSignatureMethod(), nullptr);
    if (signature == nullptr) fail("the signature template");
    xmlAddChild(onlyElement(document, name), signature);
    // The empty URI selects the whole document. The transforms then run in order: the XPath Filter
    // 2.0 intersect "//"+name narrows it to that element's subtree, enveloped removes this
    // signature, and C14N with comments serialises the rest.
    xmlNodePtr reference = xmlSecTmplSignatureAddReference(signature, peerDigestMethod(), nullptr,
                                                           BAD_CAST "", nullptr);
    xmlNodePtr filter = xmlSecTmplReferenceAddTransform(reference, xmlSecTransformXPath2Id);
    const std::string expression = std::string("//") + name;
    if (filter == nullptr ||
        xmlSecTmplTransformAddXPath2(filter, BAD_CAST "intersect", BAD_CAST expression.c_str(),
                                     nullptr) < 0 ||
        xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId) == nullptr ||
        xmlSecTmplReferenceAddTransform(reference, xmlSecTransformInclC14NWithCommentsId) ==
            nullptr) {
        fail("the transforms");
    }
    // KeyInfo gets a KeyValue and an X509Data with an empty certificate slot; signing fills both
    // from the key and its adopted certificate data.
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
    xmlNodePtr x509 = keyInfo == nullptr ? nullptr : xmlSecTmplKeyInfoAddX509Data(keyInfo);
    if (xmlSecTmplKeyInfoAddKeyValue(keyInfo) == nullptr || x509 == nullptr ||
        xmlSecTmplX509DataAddCertificate(x509) == nullptr) {
        fail("the key information");
    }
    xmlSecDSigCtxPtr context = xmlSecDSigCtxCreate(nullptr);
    // The context receives a duplicate because destroying the context also destroys its signKey;
    // this keeps the caller's key alive for the next element and document.
    context->signKey = xmlSecKeyDuplicate(key);
    if (context->signKey == nullptr || xmlSecDSigCtxSign(context, signature) < 0) fail("signing");
    xmlSecDSigCtxDestroy(context);
}

// Seconds to sign the documents, each parsed, signed twice and written out as the host does.
double signAll(const std::vector<std::string>& documents, xmlSecKeyPtr key) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : documents) {
        xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "doc.xml",
                                           nullptr, XML_PARSE_NONET);
        if (document == nullptr) fail("parsing");
        // Two signatures per document, each covering only its own element through the XPath
        // filter.
        signElement(document, "CounterpartData", key);
        signElement(document, "RenderedData", key);
        xmlChar* out = nullptr;
        int length = 0;
        // Serialising to UTF-8 is part of the timed work, matching the host, even though the
        // output is freed unused.
        xmlDocDumpMemoryEnc(document, &out, &length, "UTF-8");
        xmlFree(out);
        xmlFreeDoc(document);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the values by copy so it can sort them; with five runs it returns index 2, the middle one.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s KEY-SOURCE CERT.pem\n", argv[0]);
        return 2;
    }
    xmlInitParser();
    // The order is the xmlsec core, then the backend (for NSS this opens the database named by
    // argv[1]), then the crypto layer; short-circuiting stops at the first failure.
    if (xmlSecInit() < 0 || initialisePeerBackend(argv[1]) < 0 || xmlSecCryptoInit() < 0) {
        fail("initialisation");
    }
    // argv[1] is the key source (an NSS database or a key PEM) and argv[2] is the certificate PEM.
    xmlSecKeyPtr key = loadPeerKey(argv[1], argv[2]);
    if (key == nullptr) fail("loading the key");

    const struct {
        const char* name;
        std::function<std::string(int)> make;
    } sets[] = {{"small", benchdocuments::small}, {"2kb", benchdocuments::twoKilobytes}};
    for (const auto& set : sets) {
        std::vector<std::string> documents;
        for (int i = 0; i < 100; ++i) documents.push_back(set.make(i));
        // The untimed pass is discarded. The printed rate is 100 documents over the median of five
        // timed passes; for example, a median of 0.5 s prints 200.0.
        signAll(documents, key);  // warm-up
        std::vector<double> seconds;
        for (int run = 0; run < 5; ++run) seconds.push_back(signAll(documents, key));
        std::printf("%s_documents_per_second %.1f docs/s\n", set.name, 100.0 / median(seconds));
    }
    // Teardown runs in the reverse order of setup.
    xmlSecKeyDestroy(key);
    xmlSecCryptoShutdown();
    xmlSecCryptoAppShutdown();
    xmlSecShutdown();
    return 0;
}

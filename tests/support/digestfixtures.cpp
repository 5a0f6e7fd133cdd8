/*
 * Locates the digest fixture documents under the source tree and pulls DigestValue texts out of
 * signed XML. It does this by plain string search, not by parsing.
 */
#include "digestfixtures.h"

#include <algorithm>
#include <filesystem>

namespace digestfixtures {

std::string folder() {
    return std::string(TARN_SOURCE_DIR) + "/tests/fixtures/digests";
}

std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        // Only regular files ending in .xml count. The stem drops that ending, and the names are
        // sorted because directory_iterator gives no fixed order.
        if (entry.is_regular_file() && entry.path().extension() == ".xml") {
            found.push_back(entry.path().stem().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> digestValues(const std::string& xml) {
    static const std::string open = "<DigestValue>";
    static const std::string close = "</DigestValue>";
    std::vector<std::string> values;
    // Each search resumes after the last opening tag found. An opening tag with no closing tag
    // ends the scan, and a tag with attributes or a namespace prefix is not matched.
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        at += open.size();
        const std::size_t end = xml.find(close, at);
        if (end == std::string::npos) break;
        values.push_back(xml.substr(at, end - at));
    }
    return values;
}

}  // namespace digestfixtures

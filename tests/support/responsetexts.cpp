/*
 * Builds the exact JSON texts that tests compare host answers against, byte for byte. The layout
 * uses tabs for indenting, members in alphabetical order, and a space before the newline after the
 * last member and after the closing brace. Message and path values pass through escape, and the
 * version answer keeps its build, release and version numbers fixed.
 */
#include "responsetexts.h"

namespace responsetexts {

// Puts a backslash before each slash or backslash: a/b\c becomes a\/b\\c.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '/' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string errorResponse(int code, const std::string& message) {
    return "{\n\t\"error_code\": " + std::to_string(code) + ",\n\t\"error_message\": \"" +
           escape(message) + "\",\n\t\"result\": \"error\" \n} \n";
}

std::string versionResponse(const std::string& os, const std::string& osType,
                            const std::string& installLocation) {
    return "{\n"
           "\t\"build\": \"105\",\n"
           "\t\"install_location\": \"" +
           escape(installLocation) +
           "\",\n"
           "\t\"major\": \"1\",\n"
           "\t\"minor\": \"0\",\n"
           "\t\"os\": \"" +
           escape(os) +
           "\",\n"
           "\t\"os_type\": \"" +
           osType +
           "\",\n"
           "\t\"release\": \"12\",\n"
           "\t\"result\": \"ok\",\n"
           "\t\"version\": \"1.0.12.105\" \n"
           "} \n";
}

}  // namespace responsetexts

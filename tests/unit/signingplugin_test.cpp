// The error text the page receives: one line of JSON in a fixed layout, whatever the message.
#include <gtest/gtest.h>

#include "invalidargumentexception.h"
#include "signingplugin.h"
#include "sitenotallowedexception.h"
#include "technicalexception.h"

namespace {

TEST(SigningPluginErrorText, FixedLayoutWithTheMessageEscaped) {
    const struct {
        int code;
        std::string message;
        const char* text;
    } rows[] = {
        {106, "Site not allowed",
         R"({"result": "error", "error_code": 106, "error_message": "Site not allowed"})"},
        {100, "Error launching native signing process",
         R"({"result": "error", "error_code": 100, "error_message": "Error launching native signing process"})"},
        {100, "a \"quoted\" \\ word",
         R"({"result": "error", "error_code": 100, "error_message": "a \"quoted\" \\ word"})"},
        {101, "line\nbreak\ttab\x01/end",
         R"({"result": "error", "error_code": 101, "error_message": "line\nbreak\ttab\u0001\/end"})"},
        {100, "", R"({"result": "error", "error_code": 100, "error_message": ""})"},
    };
    for (const auto& row : rows) {
        // The row's code picks the exception: 106 is SiteNotAllowedException, 101 is
        // InvalidArgumentException, and any other is TechnicalException. The expected text shows
        // each exception bringing its own code into error_code.
        const std::string text =
            row.code == 106   ? SigningPlugin::errorText(SiteNotAllowedException(row.message))
            : row.code == 101 ? SigningPlugin::errorText(InvalidArgumentException(row.message))
                              : SigningPlugin::errorText(TechnicalException(row.message));
        EXPECT_EQ(text, row.text);
    }
}

}  // namespace

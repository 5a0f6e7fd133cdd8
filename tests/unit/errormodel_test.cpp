/*
 * Checks the exception classes against one shared table, where each row throws one class through a
 * lambda and records the code and message it must carry. Three tests walk the table. They catch as
 * BaseException to check code, message and what(), rethrow a base-class copy, and catch as
 * std::runtime_error to wrap the text in a TechnicalException. A fourth test checks the standard
 * bases directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "certificateexpiredexception.h"
#include "certificatenotfoundexception.h"
#include "cryptoexception.h"
#include "invalidargumentexception.h"
#include "invalidsignaturealgorithmexception.h"
#include "invalidxmldataexception.h"
#include "sitenotallowedexception.h"
#include "technicalexception.h"
#include "xmldataparsingexception.h"

namespace {

struct Case {
    const char* name;
    std::function<void()> raise;
    int code;
    const char* message;
};

// Codes run from 100 to 108 in table order; the two classes built without arguments supply fixed
// messages of their own.
const Case cases[] = {
    {"technical", [] { throw TechnicalException("pipe broke"); }, 100, "pipe broke"},
    {"invalid argument", [] { throw InvalidArgumentException("Unknown request type"); }, 101,
     "Unknown request type"},
    {"certificate not found", [] { throw CertificateNotFoundException(); }, 102,
     "Certificate not found"},
    {"xml parsing", [] { throw XMLDataParsingException("bad xml"); }, 103, "bad xml"},
    {"invalid xml", [] { throw InvalidXMLDataException("no element"); }, 104, "no element"},
    {"crypto", [] { throw CryptoException("no key"); }, 105, "no key"},
    {"site not allowed", [] { throw SiteNotAllowedException("Site not allowed"); }, 106,
     "Site not allowed"},
    {"certificate expired", [] { throw CertificateExpiredException(); }, 107,
     "Certificate expired"},
    {"algorithm",
     [] { throw InvalidSignatureAlgorithmException("Unrecognised signature algorithm: x"); }, 108,
     "Unrecognised signature algorithm: x"},
};

TEST(ErrorModel, EveryClassCarriesItsCodeAndMessageThroughTheBase) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
            // Reached only if the lambda returned, which would mean the row threw nothing.
            FAIL() << "nothing thrown";
        } catch (const BaseException& e) {
            EXPECT_EQ(e.getErrorCode(), c.code);
            EXPECT_EQ(e.getErrorMessage(), c.message);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ErrorModel, CopiesKeepCodeAndMessage) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            try {
                c.raise();
            } catch (const BaseException& e) {
                // The copy is a plain BaseException, so the derived part is sliced away; code and
                // message surviving the copy shows that both are held in the base.
                BaseException copy(e);
                throw copy;
            }
        } catch (const BaseException& copied) {
            EXPECT_EQ(copied.getErrorCode(), c.code);
            EXPECT_EQ(copied.getErrorMessage(), c.message);
        }
    }
}

TEST(ErrorModel, TechnicalExceptionFromAnotherWhatIsCode100WithTheSameText) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
        } catch (const std::runtime_error& e) {
            const TechnicalException wrapped(e.what());
            EXPECT_EQ(wrapped.getErrorCode(), 100);
            EXPECT_EQ(wrapped.getErrorMessage(), c.message);
        }
    }
}

TEST(ErrorModel, CaughtAsRuntimeErrorAndStdException) {
    EXPECT_THROW(throw CertificateNotFoundException(), std::runtime_error);
    EXPECT_THROW(throw CryptoException("x"), std::exception);
}

}  // namespace

#include <gtest/gtest.h>

#include "browserrequest.h"
#include "invalidargumentexception.h"

namespace {

TEST(BrowserRequest, ReadsIdAddressAndText) {
    const BrowserRequest request = BrowserRequest::parse(
        R"({"id": 12, "url": "https://a.test/p?q=1", "message": "{\"type\":\"version\"}"})");
    EXPECT_EQ(request.id.get<jsonxx::Number>(), 12);
    EXPECT_EQ(request.url, "https://a.test/p?q=1");
    EXPECT_EQ(request.message, R"({"type":"version"})");
}

TEST(BrowserRequest, AnythingElseIsRefusedWithCode101) {
    const char* rows[] = {
        "",
        "not json",
        "[1, 2]",
        R"({"url": "https://a.test/", "message": ""})",
        R"({"id": "7", "url": "https://a.test/", "message": ""})",
        R"({"id": 7, "message": ""})",
        R"({"id": 7, "url": 5, "message": ""})",
        R"({"id": 7, "url": "https://a.test/"})",
        R"({"id": 7, "url": "https://a.test/", "message": {"type": "version"}})",
    };
    for (const char* row : rows) {
        try {
            BrowserRequest::parse(row);
            ADD_FAILURE() << row;
        } catch (const InvalidArgumentException& e) {
            EXPECT_EQ(e.getErrorCode(), 101) << row;
        }
    }
}

TEST(BrowserRequest, AnswersGoToTheIdWhenThereIsOne) {
    EXPECT_EQ(BrowserRequest::idOf(R"({"id": 3, "url": 1})").get<jsonxx::Number>(), 3);
    EXPECT_TRUE(BrowserRequest::idOf(R"({"id": "3"})").is<jsonxx::Null>());
    EXPECT_TRUE(BrowserRequest::idOf("garbage").is<jsonxx::Null>());
}

}  // namespace

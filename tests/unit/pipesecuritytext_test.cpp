/*
 * Checks the SDDL texts pipeSecurityDescriptors builds for a user SID. There are three candidates:
 * the first two carry a low mandatory label, and all three grant full access to SYSTEM and the
 * user, with the first also granting it to application packages. None may name broad groups or
 * leave out the access list.
 */
#include <gtest/gtest.h>

#include "windows/pipesecuritytext.h"

namespace {

// An arbitrary SID in the usual shape, only copied into the texts.
const char kUserSid[] = "S-1-5-21-1004336348-1177238915-682003330-1001";

TEST(PipeSecurityText, LabelledDescriptorsAdmitTheSystemTheUserAndApplicationPackages) {
    const std::string user = std::string("(A;;FA;;;") + kUserSid + ")";
    EXPECT_EQ(pipeSecurityDescriptors(kUserSid),
              (std::vector<std::string>{
                  "S:(ML;;NW;;;LW)D:(A;;FA;;;SY)" + user + "(A;;FA;;;AC)",
                  "S:(ML;;NW;;;LW)D:(A;;FA;;;SY)" + user,
                  "D:(A;;FA;;;SY)" + user,
              }));
}

TEST(PipeSecurityText, NoDescriptorAdmitsEveryoneOrLeavesTheAccessListOut) {
    for (const std::string& text : pipeSecurityDescriptors(kUserSid)) {
        SCOPED_TRACE(text);
        // Each trustee is searched with its leading ";" and closing ")", which matches it only as
        // the last field of an entry.
        EXPECT_EQ(text.find(";WD)"), std::string::npos);  // Everyone
        EXPECT_EQ(text.find(";AN)"), std::string::npos);  // anonymous logons
        EXPECT_EQ(text.find(";BU)"), std::string::npos);  // every user of the machine
        EXPECT_NE(text.find("D:"), std::string::npos);    // no access list grants everything
    }
}

}  // namespace

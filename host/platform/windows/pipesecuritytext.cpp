/*
 * Assembles the three descriptor texts from shared pieces, inserting the user's SID verbatim as
 * the trustee of the second access entry.
 */
#include "pipesecuritytext.h"

std::vector<std::string> pipeSecurityDescriptors(const std::string& userSid) {
    const std::string lowIntegrityLabel = "S:(ML;;NW;;;LW)";
    const std::string systemAndUser = "D:(A;;FA;;;SY)(A;;FA;;;" + userSid + ")";
    const std::string applicationPackages = "(A;;FA;;;AC)";
    return {lowIntegrityLabel + systemAndUser + applicationPackages,
            lowIntegrityLabel + systemAndUser, systemAndUser};
}

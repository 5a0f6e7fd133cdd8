/*
 * Builds a release name as "Windows" plus a part chosen from the major and minor version, where
 * the product type tells workstations from servers, and appends the service pack when it is not
 * zero.
 */
#include "osversionname.h"

namespace {

constexpr unsigned suiteWhServer = 0x8000;
constexpr unsigned ntWorkstation = 1;

std::string namePart(unsigned long major, unsigned long minor, unsigned suiteMask,
                     unsigned productType) {
    const bool workstation = productType == ntWorkstation;
    if (major == 5 && minor == 0) return " 2000";
    if (major == 5 && minor == 1) return " XP";
    if (major == 5 && minor == 2) {
        // The whole suite mask must equal suiteWhServer; for 5.2, any other mask gives the
        // workstation or server name.
        if (suiteMask == suiteWhServer) return " Home Server";
        return workstation ? " XP Professional x64 Edition" : " Server 2003";
    }
    if (major == 6 && minor == 0) return workstation ? " Vista" : " Server 2008";
    if (major == 6 && minor == 1) return workstation ? " 7" : " Server 2008 R2";
    if (major == 6 && minor == 2) return workstation ? " 8" : " Server 2012";
    // A 6.3 server matches nothing listed and ends as "Windows version 6.3".
    if (major == 6 && minor == 3 && workstation) return " 8.1";
    if (major == 10 && minor == 0) return " 10";
    return " version " + std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace

std::string osVersionName(unsigned long major, unsigned long minor, unsigned servicePackMajor,
                          unsigned suiteMask, unsigned productType) {
    std::string text = "Windows" + namePart(major, minor, suiteMask, productType);
    if (servicePackMajor != 0) text += " with Service Pack " + std::to_string(servicePackMajor);
    return text;
}

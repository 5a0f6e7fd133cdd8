/*
 * Checks osVersionName against a table of major and minor version, service pack, suite mask and
 * product type. The table covers named releases, the 5.2 names chosen by suite mask and product
 * type, " with Service Pack N" suffixes, and the generic "Windows version M.m" text for pairs it
 * does not name.
 */
#include <gtest/gtest.h>

#include "windows/osversionname.h"

namespace {

// Fields appear in the order osVersionName takes them.
struct Row {
    unsigned long major, minor;
    unsigned servicePack, suiteMask, productType;
    const char* expected;
};

constexpr unsigned workstation = 1;
constexpr unsigned server = 3;
// A suite-mask bit that, alone with the server type on 5.2, selects the Home Server name.
constexpr unsigned homeServer = 0x8000;

// On 5.2 a workstation type always gives the XP x64 name, and a server type gives Server 2003
// unless the mask holds only homeServer. The rows also record that 6.3 with the server type gets
// the generic text, 10.0 gives "Windows 10" for both types, and a service pack of 0 adds no
// suffix.
TEST(OsVersionName, TableOfReleases) {
    const Row rows[] = {
        {5, 0, 0, 0, workstation, "Windows 2000"},
        {5, 1, 3, 0, workstation, "Windows XP with Service Pack 3"},
        {5, 2, 0, homeServer, server, "Windows Home Server"},
        {5, 2, 0, homeServer | 0x10, server, "Windows Server 2003"},
        {5, 2, 0, homeServer | 0x10, workstation, "Windows XP Professional x64 Edition"},
        {5, 2, 2, 0, workstation, "Windows XP Professional x64 Edition with Service Pack 2"},
        {5, 2, 0, 0, server, "Windows Server 2003"},
        {6, 0, 0, 0, workstation, "Windows Vista"},
        {6, 0, 2, 0, server, "Windows Server 2008 with Service Pack 2"},
        {6, 1, 1, 0, workstation, "Windows 7 with Service Pack 1"},
        {6, 1, 0, 0, server, "Windows Server 2008 R2"},
        {6, 2, 0, 0, workstation, "Windows 8"},
        {6, 2, 0, 0, 2, "Windows Server 2012"},
        {6, 3, 0, 0, workstation, "Windows 8.1"},
        {6, 3, 0, 0, server, "Windows version 6.3"},
        {6, 4, 0, 0, workstation, "Windows version 6.4"},
        {10, 0, 0, 0, workstation, "Windows 10"},
        {10, 0, 0, 0, server, "Windows 10"},
        {10, 1, 0, 0, workstation, "Windows version 10.1"},
        {4, 0, 6, 0, workstation, "Windows version 4.0 with Service Pack 6"},
    };
    // The streamed version and type identify the failing row.
    for (const Row& row : rows) {
        EXPECT_EQ(
            osVersionName(row.major, row.minor, row.servicePack, row.suiteMask, row.productType),
            row.expected)
            << row.major << "." << row.minor << " type " << row.productType;
    }
}

}  // namespace

#pragma once

#include <string>

// Name of a Windows release from the fields of its extended version record, for
// example "Windows 7 with Service Pack 1". Pure, so it is tested on every system.
std::string osVersionName(unsigned long major, unsigned long minor, unsigned servicePackMajor,
                          unsigned suiteMask, unsigned productType);

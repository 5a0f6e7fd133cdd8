#pragma once

#include <string>

// The folder that holds the plug-in's own library (or the program it is linked into),
// without a trailing separator.
std::string moduleDirectory();

// File name of the signing host executable on this system.
extern const char* const hostExecutableName;

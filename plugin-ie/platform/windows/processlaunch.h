#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "nativeprocess.h"

namespace processlaunch {

// The standard streams a child gets. The three handles must be inheritable; they are the only
// handles of this process that the child inherits, whatever else is inheritable here.
struct StandardHandles {
    HANDLE input;
    HANDLE output;
    HANDLE error;
};

// Starts the program at path (narrow text of the ANSI code page) with the arguments, without
// a window. The path is named as the program to run and quoted on the command line, so a
// folder with blanks is never taken apart. Without standard handles the child inherits no
// handle at all. Throws TechnicalException "Error launching native signing process".
std::shared_ptr<NativeProcess> launch(const std::string& path,
                                      const std::vector<std::string>& arguments,
                                      const StandardHandles* handles = nullptr);

}  // namespace processlaunch

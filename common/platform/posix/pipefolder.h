#pragma once

#include <string>

#include "platform/posix/filedescriptor.h"

// The private folders that hold the host's FIFOs: <base>/tarn-signing, where <base> is
// $XDG_RUNTIME_DIR when it is set, absolute and private, else /tmp/tarn-signing-<uid>.
// A folder is private when it is a real directory (not a symbolic link), owned by the
// current user, with no access for group or others.
namespace pipefolder {

constexpr const char* folderName = "tarn-signing";
// The file in the pipe folder that the host serving the pipes holds locked (flock, exclusive)
// for as long as it runs.
constexpr const char* lockFileName = "lock";

// The base folder as chosen above (it may not exist yet).
std::string baseFolder();
// <base>/tarn-signing.
std::string pipeFolder();
// The name inside the pipe folder of a pipe whose full name buildPipeName made.
std::string entryName(const std::string& pipeName);

// An open, verified pipe folder.
using Folder = FileDescriptor;

// Outcome of opening the folders. On failure errorCode holds the errno value (ENOENT when
// a folder does not exist yet) and detail a text for the log.
struct OpenResult {
    Folder folder;
    int errorCode = 0;
    std::string detail;
};

// Creates the folders that are missing (mode 0700), then opens and verifies both.
// A folder that exists but is not private is refused, never used.
OpenResult createAndOpen();
// Opens and verifies both folders without creating anything.
OpenResult openExisting();

// Why a descriptor's file is not a private directory; "" when it is one.
std::string privateDirectoryProblem(int descriptor);

}  // namespace pipefolder

/*
 * Places each short pipe name inside the private pipe folder, e.g.
 * <base>/tarn-signing/output-pipe.
 */
#include "pipename.h"

#include "platform/posix/pipefolder.h"

std::string buildPipeName(const std::string& shortName) {
    return pipefolder::pipeFolder() + "/" + shortName;
}

/*
 * Ignores SIGPIPE, so writing to a closed pipe fails rather than ending the process.
 */
#include "processsetup.h"

#include <csignal>

namespace processsetup {

void prepareProcess() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace processsetup

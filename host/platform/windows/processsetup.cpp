#include "processsetup.h"

namespace processsetup {

void prepareProcess() {
    // A write to a pipe whose reader has gone fails with an error code on Windows; there is no
    // signal to keep away.
}

}  // namespace processsetup

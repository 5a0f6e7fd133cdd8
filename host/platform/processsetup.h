#pragma once

// Process-wide settings the host needs before it talks to its parent.
namespace processsetup {

// A parent that goes away must show up as a failed write, never as a signal that
// ends the host.
void prepareProcess();

}  // namespace processsetup

#pragma once

// The process that serves the pipes of a pipe folder: the holder of the folder's lock file.
namespace pipefolderlock {

// Process id of the holder of the lock file in the open pipe folder; 0 when nobody holds it
// (or the file does not exist yet). Linux: the lock is looked up in /proc/locks.
long holder(int folder);

}  // namespace pipefolderlock

/*
 * Defines the two failure-text tables declared in the header: one for a native signing process
 * reached through its standard streams, one for the same process reached through named pipes.
 */
#include "transporttexts.h"

namespace transporttexts {

// Aggregate initialisation is positional, so each text must sit at the place of its field in
// Texts. Both tables keep one order: read length, read message, write length, write message,
// time-out.
const FramedNativeCommunicator::Texts standardStreams = {
    "Error reading message length from standard output of native signing process",
    "Error reading message from standard output of native signing process",
    "Error writing message length to standard input of native signing process",
    "Error writing message to standard input of native signing process",
    "Timed out waiting for message from standard output of native signing process",
};

const FramedNativeCommunicator::Texts namedPipes = {
    "Error occurred reading message length from output pipe of native signing process",
    "Error occurred reading message from output pipe of native signing process",
    "Error occurred writing message length to input pipe of native signing process",
    "Error occurred writing message to input pipe of native signing process",
    "Timed out waiting for message from output pipe of native signing process",
};

}  // namespace transporttexts

#pragma once

#include "framednativecommunicator.h"

// The failure texts of the plug-in's two transports, the same on every system.
namespace transporttexts {

// Anonymous pipes bound to the host's standard streams.
extern const FramedNativeCommunicator::Texts standardStreams;
// The host's two named pipes.
extern const FramedNativeCommunicator::Texts namedPipes;

}  // namespace transporttexts

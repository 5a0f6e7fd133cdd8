#pragma once

#include <log4cplus/logger.h>

// The host's named loggers. None has a level or an appender of its own: each writes through
// the root logger, whose level and file the logging set-up controls.
namespace hostloggers {

log4cplus::Logger& tarnSigning();
log4cplus::Logger& requestHandler();
log4cplus::Logger& certificateSelection();
log4cplus::Logger& xmlSigner();
log4cplus::Logger& namedPipesCommunicator();
log4cplus::Logger& ioCommunicator();

}  // namespace hostloggers

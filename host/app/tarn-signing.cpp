// The signing host: serves framed JSON requests from its parent until the parent goes
// away or no request arrives within the idle timeout.
#include <log4cplus/loggingmacros.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "hostloggers.h"
#include "hostsettings.h"
#include "hosttidyup.h"
#include "icommunicator.h"
#include "invalidargumentexception.h"
#include "iocommunicator.h"
#include "jsonxx.h"
#include "loggingsetup.h"
#include "namedpipescommunicator.h"
#include "processsetup.h"
#include "requesthandler.h"
#include "responsewriteexception.h"
#include "technicalexception.h"

namespace {

constexpr auto logger = hostloggers::tarnSigning;

bool namedPipesRequested(int argc, char** argv) {
    return argc > 1 && std::strncmp(argv[1], "/np", 3) == 0;
}

std::unique_ptr<ICommunicator> createCommunicator(int argc, char** argv) {
    if (namedPipesRequested(argc, argv)) return std::make_unique<NamedPipesCommunicator>();
    return std::make_unique<IOCommunicator>();
}

void sendErrorResponse(const BaseException& exception, const ICommunicator& communicator) {
    jsonxx::Object response;
    response << "result"
             << "error";
    response << "error_code" << exception.getErrorCode();
    response << "error_message" << exception.getErrorMessage();
    communicator.sendMessage(response.json());
}

// After a failure that ends the host: answers it over the channel, unless that fails too.
int answerAndEnd(const BaseException& failure, const ICommunicator& communicator) {
    try {
        sendErrorResponse(failure, communicator);
    } catch (const std::exception& e) {
        LOG4CPLUS_ERROR(logger(), "The error response could not be sent: " << e.what());
    }
    return 1;
}

// Serves requests until there is nothing more to serve; returns the exit status. Whatever
// way it returns, the transport goes first, then the process-wide objects let go of what
// they hold.
int serve(int argc, char** argv) {
    const HostTidyUp tidyUp;
    std::unique_ptr<ICommunicator> communicator;
    try {
        communicator = createCommunicator(argc, argv);
    } catch (const std::runtime_error& e) {
        LOG4CPLUS_ERROR(logger(), e.what());
        return 1;
    }

    HostSettings settings;
    for (;;) {
        try {
            std::string message = communicator->readMessage();
            if (message.empty()) break;
            RequestHandler handler(std::move(message), settings);
            const jsonxx::Object response = handler.handleRequest();
            communicator->sendMessage(response.json());
        } catch (const ResponseWriteException& e) {
            // The channel just failed: nothing more is sent over it.
            LOG4CPLUS_ERROR(logger(), e.getErrorMessage());
            return 1;
        } catch (const InvalidArgumentException& e) {
            LOG4CPLUS_ERROR(logger(), e.getErrorMessage());
            return answerAndEnd(e, *communicator);
        } catch (const std::exception& e) {
            // Transport failures and anything unexpected: answered as a technical
            // failure over the same channel, then the host ends.
            LOG4CPLUS_ERROR(logger(), e.what());
            return answerAndEnd(TechnicalException(e.what()), *communicator);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    processsetup::prepareProcess();
    LoggingSetup::initialise();
    LOG4CPLUS_INFO(logger(), "Executable launched");
    const int status = serve(argc, argv);
    LOG4CPLUS_INFO(logger(), "Executable removed");
    return status;
}

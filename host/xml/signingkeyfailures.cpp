/*
 * Turns failures in setting up the signature library's key objects into CryptoExceptions logged at
 * ERROR. failInitialising rethrows the active exception to choose the text by its type.
 */
#include "signingkeyfailures.h"

#include <log4cplus/loggingmacros.h>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/framework/XSECException.hpp>

#include "hostloggers.h"
#include "xmltext.h"

namespace signingkeyfailures {

void fail(const std::string& message) {
    LOG4CPLUS_ERROR(hostloggers::xmlSigner(), message);
    throw CryptoException(message);
}

void failInitialising() {
    try {
        // A bare throw rethrows the exception being handled; outside a handler it would call
        // std::terminate.
        throw;
    } catch (const XSECException& e) {
        fail("Caught XSECException initialising signing certificate. Exception message = " +
             XMLText::toUtf8(e.getMsg()));
    } catch (const XSECCryptoException& e) {
        fail("Caught XSECCryptoException initialising signing certificate. Exception message = " +
             std::string(e.getMsg()));
    } catch (...) {
        fail("Caught unknown exception initialising signing certificate");
    }
}

}  // namespace signingkeyfailures

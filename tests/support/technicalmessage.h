#pragma once

#include <functional>
#include <string>

#include "technicalexception.h"

// The message of the TechnicalException the action throws, or "(no exception)".
inline std::string technicalMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const TechnicalException& e) {
        return e.getErrorMessage();
    }
    return "(no exception)";
}

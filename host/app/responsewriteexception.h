#pragma once

#include "technicalexception.h"

// A response could not be written: the channel to the parent is broken, so no other answer
// may follow over it.
class ResponseWriteException : public TechnicalException {
public:
    using TechnicalException::TechnicalException;
};

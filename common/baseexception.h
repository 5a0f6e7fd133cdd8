#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Root of every failure this system reports: a fixed numeric code and a message.
// what() and getErrorMessage() return the same text.
class BaseException : public std::runtime_error {
public:
    BaseException(std::int32_t errorCode, const std::string& message)
        : std::runtime_error(message), message(message), errorCode(errorCode) {}
    BaseException(const BaseException&) = default;
    BaseException& operator=(const BaseException&) = default;
    ~BaseException() override = default;

    std::int32_t getErrorCode() const { return errorCode; }
    const std::string& getErrorMessage() const { return message; }

private:
    std::string message;
    std::int32_t errorCode;
};

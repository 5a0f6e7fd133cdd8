#include "hostanswer.h"

#include "jsonxx.h"

namespace hostanswer {

namespace {

// Error answers are a few short lines; a longer answer is never one of them.
constexpr std::size_t longestErrorAnswer = 65536;
constexpr double malformedRequest = 101;

}  // namespace

bool endsHost(const std::string& answer) {
    if (answer.size() > longestErrorAnswer) return false;
    jsonxx::Object object;
    if (!object.parse(answer)) return false;
    return object.has<jsonxx::String>("result") &&
           object.get<jsonxx::String>("result") == "error" &&
           object.has<jsonxx::Number>("error_code") &&
           object.get<jsonxx::Number>("error_code") == malformedRequest;
}

}  // namespace hostanswer

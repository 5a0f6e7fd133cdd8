#pragma once

#include <string>

// Full name of one of the host's named pipes, built from its short name ("input-pipe" or
// "output-pipe"). The host and every parent build the names with this one function, so both
// sides agree byte for byte.
std::string buildPipeName(const std::string& shortName);

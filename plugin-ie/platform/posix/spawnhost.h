#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nativeprocess.h"

// Starts path with the arguments. The child's standard input, output and error become the
// given descriptors (-1: /dev/null); no other descriptor of this process reaches it, and its
// signal mask and the dispositions a parent commonly changes are reset. Throws
// TechnicalException "Error launching native signing process".
std::shared_ptr<NativeProcess> spawnHost(const std::string& path,
                                         const std::vector<std::string>& arguments, int input,
                                         int output, int error);

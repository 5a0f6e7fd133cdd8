// Whole-file reading and writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::wintest {

std::vector<std::uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

}  // namespace tarn::wintest

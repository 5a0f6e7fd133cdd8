#pragma once

#include <string>
#include <vector>

// File names and whole-file input and output for the client.
namespace filepath {

// The last component of a path.
std::string baseName(const std::string& path);
// Where the signed copy of an input goes: DIR/NAME with an output folder, else NAME with
// ".signed" before its extension, next to the input.
std::string signedOutputPath(const std::string& input, const std::string& outputFolder);
// The output path of every input; throws std::invalid_argument when an output would
// replace an input, or two outputs would be the same file.
std::vector<std::string> signedOutputPaths(const std::vector<std::string>& inputs,
                                           const std::string& outputFolder);
// Whole content of a file, or of standard input for "-"; throws std::runtime_error.
std::string readAll(const std::string& path);
// Writes the bytes to a new file (replacing an old one); throws std::runtime_error.
void writeAll(const std::string& path, const std::string& bytes);

}  // namespace filepath

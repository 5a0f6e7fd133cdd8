/*
 * Works out where signed copies go and refuses any set of outputs that would overwrite an input or
 * collide with each other. It also moves whole files in and out as raw bytes. signedOutputPaths
 * builds on signedOutputPath, and its result lines up index by index with its list of inputs.
 */
#include "filepath.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace filepath {

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// For example, "docs/a.xml" with no folder gives "docs/a.signed.xml", and with folder "out" it
// gives "out/a.xml". A name with no extension, such as "notes", gives "notes.signed".
std::string signedOutputPath(const std::string& input, const std::string& outputFolder) {
    const std::filesystem::path source(input);
    if (!outputFolder.empty())
        return (std::filesystem::path(outputFolder) / source.filename()).string();
    std::filesystem::path target = source;
    target.replace_filename(source.stem().string() + ".signed" + source.extension().string());
    return target.string();
}

std::vector<std::string> signedOutputPaths(const std::vector<std::string>& inputs,
                                           const std::string& outputFolder) {
    namespace fs = std::filesystem;
    std::vector<std::string> outputs;
    std::set<std::string> seen;
    for (const std::string& input : inputs) {
        const std::string output = signedOutputPath(input, outputFolder);
        std::error_code ignored;
        // Compares both filesystem identity (links to one file) and normalized paths, because
        // equivalent reports false when either file does not exist yet.
        const fs::path normal = fs::weakly_canonical(output, ignored).lexically_normal();
        if (fs::equivalent(input, output, ignored) ||
            normal == fs::weakly_canonical(input, ignored).lexically_normal()) {
            throw std::invalid_argument("the signed copy of " + input + " would replace it");
        }
        // Keyed by the normalized form, so "in1/x.xml" and "in2/x.xml" with -o out both map to
        // out/x.xml, and the second one throws.
        if (!seen.insert(normal.string()).second) {
            throw std::invalid_argument("two signed documents would be written to " + output);
        }
        outputs.push_back(output);
    }
    return outputs;
}

std::string readAll(const std::string& path) {
    if (path == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>());
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check lets a failed flush, like a failed open, show up in the stream
    // state.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace filepath

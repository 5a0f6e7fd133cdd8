#include "filepath.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace filepath {

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string signedOutputPath(const std::string& input, const std::string& outputFolder) {
    const std::filesystem::path source(input);
    if (!outputFolder.empty())
        return (std::filesystem::path(outputFolder) / source.filename()).string();
    std::filesystem::path target = source;
    target.replace_filename(source.stem().string() + ".signed" + source.extension().string());
    return target.string();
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
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace filepath

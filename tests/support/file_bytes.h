// A file's bytes as the tests read them back, apart from the program's own file functions.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vornelle::test_support {

// At most limit bytes from the file's start; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path, std::size_t limit = std::string::npos)
{
    std::ifstream file(path, std::ios::binary);
    std::string bytes;
    // One allocation where the size is known: growing by doubling needs three times a large file's size.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error) bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, limit)));
    std::array<char, 1 << 16> chunk{};
    while (file && bytes.size() < limit) {
        file.read(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), limit - bytes.size())));
        bytes.append(chunk.data(), static_cast<std::size_t>(file.gcount()));
    }
    return bytes;
}

}  // namespace vornelle::test_support

#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "win/handles.h"

namespace vornelle::win {

struct DecodedBitmap {
    UniqueBitmap bitmap;
    int width = 0;
    int height = 0;
};

// Decodes a PNG held in memory into a 32-bit top-down DIB section; an empty bitmap on failure.
DecodedBitmap DecodePng(std::span<const std::uint8_t> png);

// The bytes of an RCDATA resource of this executable; empty when it is missing.
std::span<const std::uint8_t> ResourceBytes(int id);

}  // namespace vornelle::win

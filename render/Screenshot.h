#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace horde {

// Encodes rows of RGBA bytes (top row first) as a PNG file's bytes; false for an empty or short picture.
bool EncodePng(const std::vector<uint8_t>& rgba, int width, int height, std::string& png);

}  // namespace horde

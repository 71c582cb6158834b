#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace horde {

// Writes rows of RGBA bytes (top row first) as a PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace horde

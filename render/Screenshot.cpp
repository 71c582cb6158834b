/*
 * Checks the size and buffer length, then has stb write the rows as PNG, width * 4 bytes apart.
 */
#include "render/Screenshot.h"

#include <stb_image_write.h>

namespace horde {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace horde

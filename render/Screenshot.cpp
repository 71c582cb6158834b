#include "render/Screenshot.h"

#include <stb_image_write.h>

namespace horde {

bool EncodePng(const std::vector<uint8_t>& rgba, int width, int height, std::string& png) {
    png.clear();
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    // Into memory: the library's own file writer does not check its writes, so a full disk would pass as a
    // picture written.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    return stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) != 0 &&
           !png.empty();
}

}  // namespace horde

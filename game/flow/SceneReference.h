#pragma once

#include <string>

namespace horde {

// A level scene as the scene-based manager sees it: its path in the build list, its name and its build index
// (-1 when the scene is not part of the build).
struct SceneReference {
    std::string path;
    std::string name;
    int buildIndex = -1;
};

}  // namespace horde

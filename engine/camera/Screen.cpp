/*
 * Holds the one pixel size shared by the whole process, starting at the design size and returning
 * to it on the process-state reset.
 */
#include "engine/camera/Screen.h"

#include <cassert>

#include "engine/core/Engine.h"

namespace horde {

namespace {
int gWidth = Screen::kDesignWidth;
int gHeight = Screen::kDesignHeight;
}  // namespace

HORDE_PROCESS_STATE_RESET(Screen::ResetToDesign);

int Screen::width() {
    return gWidth;
}
int Screen::height() {
    return gHeight;
}

void Screen::SetResolution(int width, int height) {
    assert(width > 0 && height > 0 && "Screen::SetResolution needs a size of at least 1 x 1 pixels");
    // Covers builds without asserts; a zero height would break the division in Camera::aspect.
    if (width <= 0 || height <= 0) return;
    gWidth = width;
    gHeight = height;
}

void Screen::ResetToDesign() {
    gWidth = kDesignWidth;
    gHeight = kDesignHeight;
}

}  // namespace horde

/*
 * Holds text measurements at their minimums; a NaN width fails the comparison.
 */
#include "engine/ui/Text.h"

namespace horde {

void Text::SetFontSize(int size) {
    _fontSize = size < 1 ? 1 : size;
}

void Text::SetOutlineWidth(float width) {
    _outlineWidth = width > 0.0f ? width : 0.0f;
}

}  // namespace horde

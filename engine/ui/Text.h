#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace horde {

// Where the text sits inside its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A text label drawn inside its rectangle in the colour, with an optional outline.
class Text : public Graphic {
    HORDE_COMPONENT(Text)
public:
    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }

    // Canvas units (design pixels on a screen canvas); kept at 1 or more.
    int fontSize() const { return _fontSize; }
    void SetFontSize(int size);

    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment) { _alignment = alignment; }

    // An outline is drawn when its colour is not fully transparent.
    Color outlineColor() const { return _outlineColor; }
    void SetOutlineColor(Color color) { _outlineColor = color; }
    // Canvas units; kept at 0 or more (NaN reads as 0).
    float outlineWidth() const { return _outlineWidth; }
    void SetOutlineWidth(float width);

private:
    std::string _text;
    int _fontSize = 36;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    Color _outlineColor = Color::Clear();
    float _outlineWidth = 2.0f;
};

}  // namespace horde

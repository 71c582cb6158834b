#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace horde {

enum class ImageType {
    Simple,  // the whole sprite
    Filled,  // only the part given by fillAmount and fillMethod
};

enum class FillMethod {
    Horizontal,  // fills from the left edge (fillOrigin 0) or the right edge (1)
    Vertical,    // from the bottom (fillOrigin 0) or the top (1)
    Radial360,   // sweeps around the centre, starting at the bottom (0), right (1), top (2) or left (3)
};

// A sprite drawn over its rectangle and tinted by the colour. Hits cover the whole rectangle, whatever the
// fill.
class Image : public Graphic {
    HORDE_COMPONENT(Image)
public:
    // A sprite name the renderer resolves; empty draws a plain rectangle of the colour.
    const std::string& sprite() const { return _sprite; }
    void SetSprite(std::string name) { _sprite = std::move(name); }

    ImageType type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    FillMethod fillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    int fillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    bool fillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool value) { _fillClockwise = value; }

    // Kept in 0..1 (NaN reads as 0), so a caller may read back the clamped value.
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

private:
    std::string _sprite;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    int _fillOrigin = 0;
    bool _fillClockwise = true;
    float _fillAmount = 1.0f;
};

}  // namespace horde

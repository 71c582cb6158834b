#pragma once

#include "engine/content/ContentEnum.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace horde {

class ContentRegistry;

HORDE_CONTENT_ENUM(RenderMode, {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                {"WorldSpace", RenderMode::WorldSpace}});
HORDE_CONTENT_ENUM(ScaleMode, {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                               {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
HORDE_CONTENT_ENUM(ImageType, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
HORDE_CONTENT_ENUM(FillMethod, {{"Horizontal", FillMethod::Horizontal},
                                {"Vertical", FillMethod::Vertical},
                                {"Radial360", FillMethod::Radial360}});
HORDE_CONTENT_ENUM(TextAnchor, {{"UpperLeft", TextAnchor::UpperLeft},
                                {"UpperCenter", TextAnchor::UpperCenter},
                                {"UpperRight", TextAnchor::UpperRight},
                                {"MiddleLeft", TextAnchor::MiddleLeft},
                                {"MiddleCenter", TextAnchor::MiddleCenter},
                                {"MiddleRight", TextAnchor::MiddleRight},
                                {"LowerLeft", TextAnchor::LowerLeft},
                                {"LowerCenter", TextAnchor::LowerCenter},
                                {"LowerRight", TextAnchor::LowerRight}});

// Canvas, CanvasScaler, CanvasGroup, RectTransform, Image, Text and Button. List a RectTransform before the
// Image or Text of the same node (a Graphic adds one on waking if there is none). Sizes and positions are
// applied from the root down, so an anchored position sees its parent's final rectangle.
void RegisterEngineUiContent(ContentRegistry& registry);

}  // namespace horde

/*
 * Ties the field names of the UI components to their setters and registers the descriptions. Enum
 * fields such as renderMode or alignment take their names from the HORDE_CONTENT_ENUM tables in
 * the header, which must be visible here for the lambdas' types to be readable. Image and Text get
 * their common fields from DescribeGraphic before adding their own.
 */
#include "engine/content/EngineUiContent.h"

#include "engine/camera/Camera.h"
#include "engine/content/ContentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace horde {

namespace {

// worldCamera is parsed as a node reference and resolved to a camera in the new copy; the setter
// takes a plain pointer, hence Get(). A scaleFactor of 0 is refused.
void DescribeCanvas(Fields<Canvas>& f) {
    f.Property("renderMode", [](Canvas& c, RenderMode m) { c.SetRenderMode(m); })
        .Property("sortingOrder", [](Canvas& c, int order) { c.SetSortingOrder(order); })
        .Property("worldCamera", [](Canvas& c, const Ref<Camera>& camera) { c.SetWorldCamera(camera.Get()); })
        .Property(
            "scaleFactor", [](Canvas& c, float s) { c.SetScaleFactor(s); }, FieldOptions::Above(0));
}

// Both coordinates of referenceResolution must be above 0, so [1920, 0] is refused.
// matchWidthOrHeight may be exactly 0 or 1.
void DescribeScaler(Fields<CanvasScaler>& f) {
    f.Property("scaleMode", [](CanvasScaler& s, ScaleMode m) { s.SetScaleMode(m); })
        .Property(
            "scaleFactor", [](CanvasScaler& s, float v) { s.SetScaleFactor(v); }, FieldOptions::Above(0))
        .Property(
            "referenceResolution", [](CanvasScaler& s, const Vec2& size) { s.SetReferenceResolution(size); },
            FieldOptions::Above(0))
        .Property(
            "matchWidthOrHeight", [](CanvasScaler& s, float m) { s.SetMatchWidthOrHeight(m); },
            FieldOptions::Between(0, 1));
}

// alpha includes both ends: 0 and 1 load, 1.2 is refused when the file is read.
void DescribeGroup(Fields<CanvasGroup>& f) {
    f.Property(
         "alpha", [](CanvasGroup& g, float a) { g.SetAlpha(a); }, FieldOptions::Between(0, 1))
        .Property("interactable", [](CanvasGroup& g, bool v) { g.SetInteractable(v); })
        .Property("blocksRaycasts", [](CanvasGroup& g, bool v) { g.SetBlocksRaycasts(v); });
}

void DescribeRect(Fields<RectTransform>& f) {
    // Anchors, pivot and size first: the anchored position is placed against them.
    f.Property("anchorMin", [](RectTransform& r, const Vec2& v) { r.SetAnchorMin(v); })
        .Property("anchorMax", [](RectTransform& r, const Vec2& v) { r.SetAnchorMax(v); })
        .Property("pivot", [](RectTransform& r, const Vec2& v) { r.SetPivot(v); })
        .Property("sizeDelta", [](RectTransform& r, const Vec2& v) { r.SetSizeDelta(v); })
        .Property("anchoredPosition", [](RectTransform& r, const Vec2& v) { r.SetAnchoredPosition(v); });
}

// G is the concrete type, Image or Text, so that the lambdas fit its Fields<G>.
template <class G>
void DescribeGraphic(Fields<G>& f) {
    f.Property("color", [](G& g, const Color& c) {
         g.SetColor(c);
     }).Property("raycastTarget", [](G& g, bool v) { g.SetRaycastTarget(v); });
}

// Fields are checked one by one: fillOrigin accepts 0 to 3 whatever fillMethod the same object
// has. The sprite is only checked to be a string before its name goes to SetSprite.
void DescribeImage(Fields<Image>& f) {
    DescribeGraphic(f);
    f.Property("sprite", [](Image& i, const std::string& name) { i.SetSprite(name); })
        .Property("imageType", [](Image& i, ImageType t) { i.SetType(t); })  // "type" names the component
        .Property("fillMethod", [](Image& i, FillMethod m) { i.SetFillMethod(m); })
        .Property(
            "fillOrigin", [](Image& i, int o) { i.SetFillOrigin(o); }, FieldOptions::Between(0, 3))
        .Property("fillClockwise", [](Image& i, bool v) { i.SetFillClockwise(v); })
        .Property(
            "fillAmount", [](Image& i, float a) { i.SetFillAmount(a); }, FieldOptions::Between(0, 1));
}

// fontSize is an integer field, so 12 loads while 0, 12.5 and even 12.0 are refused.
void DescribeText(Fields<Text>& f) {
    DescribeGraphic(f);
    f.Property("text", [](Text& t, const std::string& s) { t.SetText(s); })
        .Property(
            "fontSize", [](Text& t, int size) { t.SetFontSize(size); }, FieldOptions::AtLeast(1))
        .Property("alignment", [](Text& t, TextAnchor a) { t.SetAlignment(a); })
        .Property("outlineColor", [](Text& t, const Color& c) { t.SetOutlineColor(c); })
        .Property(
            "outlineWidth", [](Text& t, float w) { t.SetOutlineWidth(w); }, FieldOptions::AtLeast(0));
}

// scriptName is passed on as written; nothing here checks that the name is in use.
void DescribeButton(Fields<Button>& f) {
    f.Property("interactable", [](Button& b, bool v) {
         b.SetInteractable(v);
     }).Property("scriptName", [](Button& b, const std::string& name) { b.SetScriptName(name); });
}

}  // namespace

// A component missing from this list has no field names from this function, even if a Describe
// function for it exists above.
void RegisterEngineUiContent(ContentRegistry& registry) {
    registry.AddComponent(&DescribeCanvas);
    registry.AddComponent(&DescribeScaler);
    registry.AddComponent(&DescribeGroup);
    registry.AddComponent(&DescribeRect);
    registry.AddComponent(&DescribeImage);
    registry.AddComponent(&DescribeText);
    registry.AddComponent(&DescribeButton);
}

}  // namespace horde

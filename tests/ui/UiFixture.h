#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/TouchScreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {

// A screen canvas on the design screen (1080 x 1920), with helpers that place elements by their screen
// rectangle.
class UiFixture : public EngineFixture {
protected:
    Canvas* MakeCanvas(const char* name, int sortingOrder = 0) {
        auto* canvas = Make(name)->AddComponent<Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        return canvas;
    }

    // An object with a RectTransform covering (x, y, w, h) in its parent's rectangle measured from the
    // parent's bottom-left corner; on a screen canvas at scale 1 that is the screen rectangle.
    GameObject* MakeRect(const char* name, Component& parent, Rect r) {
        GameObject* o = Make(name, &parent.transform());
        RectTransform& rect = RectTransform::Ensure(*o);
        rect.SetAnchors(Vec2(0), Vec2(0));
        rect.SetPivot(Vec2(0));
        rect.SetSizeDelta(r.size());
        rect.SetAnchoredPosition(r.min());
        return o;
    }
    Image* MakeImage(const char* name, Component& parent, Rect r) {
        return MakeRect(name, parent, r)->AddComponent<Image>();
    }
    Button* MakeButton(const char* name, Component& parent, Rect r) {
        Image* image = MakeImage(name, parent, r);
        return image->gameObject().AddComponent<Button>();
    }

    // The name of the topmost element under the point, "-" for none.
    std::string TopAt(Vec2 p) {
        std::vector<RaycastResult> hits;
        engine->Service<EventSystem>().RaycastAll(p, hits);
        return hits.empty() ? "-" : hits.front().gameObject->name();
    }

    TouchScreen& touches() { return engine->Service<TouchScreen>(); }
};

}  // namespace horde::testing

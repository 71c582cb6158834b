/*
 * Answers what the groups on an object and its ancestors add up to, by walking up to the root on
 * each call; nothing is cached, so a changed flag or alpha counts at the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace horde {

void CanvasGroup::SetAlpha(float alpha) {
    if (std::isnan(alpha)) return;
    _alpha = math::Clamp01(alpha);
}

float CanvasGroup::AlphaOf(const GameObject& object) {
    float alpha = 1.0f;
    // Groups of 0.5 and 0.4 on the way up give 0.2; with none the result stays 1.
    for (const GameObject* o = &object; o; o = o->parent())
        if (const auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) alpha *= g->_alpha;
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (const auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled() && !g->_interactable)
            return false;
    return true;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (const auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled() && !g->_blocksRaycasts)
            return false;
    return true;
}

}  // namespace horde

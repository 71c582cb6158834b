#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"

namespace horde {

// A world-space hit-point bar over an infested or a human. Shown by an update and hidden kHideSeconds after
// the last immediate one, or one frame after an animated loss arrives; an empty bar is never shown (it hides
// the moment its fill reaches 0). Put the view on an object that stays active:
// `_hpBarBase` (a child) is what is shown and hidden.
class HpBarView : public Component {
    HORDE_COMPONENT(HpBarView)
public:
    static void Describe(Fields<HpBarView>& f) {
        f.Field("_fillImage", &HpBarView::_fillImage).Field("_hpBarBase", &HpBarView::_hpBarBase);
    }

    void Awake() override;

    // Full and hidden.
    void Init(int maxHp);
    void SetHpValue(int currentHp);
    // Slides the fill from where it is to the new value over kLossSeconds, then hides.
    void AnimateHpValue(int currentHp);
    void Hide();

    bool IsShown() const { return _isShown; }
    int MaxHp() const { return _maxHp; }
    float Fill() const;

    // Code-built bars set the references here; content sets them through Describe.
    void SetReferences(Image* fillImage, GameObject* hpBarBase) {
        _fillImage = fillImage;
        _hpBarBase = hpBarBase;
    }

    static constexpr float kHideSeconds = 3.5f;
    static constexpr float kLossSeconds = 1.15f;

private:
    void Show();
    void SetFill(float fill);
    Routine HideHpBarRoutine();
    Routine HpLossRoutine(float currentHp);

    Ref<Image> _fillImage;
    Ref<GameObject> _hpBarBase;
    bool _isShown = false;
    int _maxHp = 1;
    RoutineHandle _hideHpBarRoutine;
    RoutineHandle _hPLossRoutine;
};

}  // namespace horde

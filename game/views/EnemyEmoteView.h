#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace horde {

// The signs over an armed enemy's head: alert, question, fear; one at a time. The question sign hides itself
// kQuestionSeconds after it was last shown; the others stay until another operation hides them. Put the view
// on an object that stays active (the signs are its children).
class EnemyEmoteView : public Component {
    HORDE_COMPONENT(EnemyEmoteView)
public:
    static void Describe(Fields<EnemyEmoteView>& f) {
        f.Field("_alertEmote", &EnemyEmoteView::_alertEmote)
            .Field("_questionEmote", &EnemyEmoteView::_questionEmote)
            .Field("_fearEmote", &EnemyEmoteView::_fearEmote);
    }

    void Awake() override {
        // The question's hide, its one routine; room made now, so that the first in play allocates nothing.
        ReserveRoutines(1);
        HideAll();
    }

    void ShowAlert();
    void ShowQuestion();
    void ShowFear();
    void HideAll();
    void StopQuestionRoutine();

    void SetReferences(GameObject* alert, GameObject* question, GameObject* fear) {
        _alertEmote = alert;
        _questionEmote = question;
        _fearEmote = fear;
    }

    static constexpr float kQuestionSeconds = 2.5f;

private:
    void Set(bool alert, bool question, bool fear);
    Routine QuestionHideRoutine();

    Ref<GameObject> _alertEmote;
    Ref<GameObject> _questionEmote;
    Ref<GameObject> _fearEmote;
    RoutineHandle _questionHideRoutine;
};

}  // namespace horde

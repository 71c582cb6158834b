/*
 * Switches three sign objects as one set, so showing one hides the others, and runs a timer that
 * takes the question sign down again.
 */
#include "game/views/EnemyEmoteView.h"

#include "game/views/Helper.h"

namespace horde {

namespace {

void SetShown(const Ref<GameObject>& sign, bool value) {
    if (GameObject* o = sign.Get()) o->SetActive(value);
}

}  // namespace

void EnemyEmoteView::Set(bool alert, bool question, bool fear) {
    SetShown(_alertEmote, alert);
    SetShown(_questionEmote, question);
    SetShown(_fearEmote, fear);
}

void EnemyEmoteView::ShowAlert() {
    Set(true, false, false);
}

void EnemyEmoteView::ShowQuestion() {
    Set(false, true, false);
    // Restarts the countdown: a question repeated after 1 s stays until 3.5 s, where the old timer
    // would hide it at 2.5 s.
    StopQuestionRoutine();
    _questionHideRoutine = StartRoutine(QuestionHideRoutine());
}

void EnemyEmoteView::ShowFear() {
    Set(false, false, true);
}

void EnemyEmoteView::HideAll() {
    Set(false, false, false);
}

void EnemyEmoteView::StopQuestionRoutine() {
    if (_questionHideRoutine) StopRoutine(_questionHideRoutine);
    _questionHideRoutine = {};
}

Routine EnemyEmoteView::QuestionHideRoutine() {
    co_await Helper::GetWait(kQuestionSeconds);
    // Touches the question sign alone, so an alert shown meanwhile stays.
    SetShown(_questionEmote, false);
    _questionHideRoutine = {};
}

}  // namespace horde

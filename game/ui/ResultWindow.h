#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/CanvasBasedWindow.h"
#include "game/ui/MyButton.h"

namespace horde {

// What the victory and losing windows share: the level's money in three numbers (distance, kills, total) and
// the progress reached, shown with the window's one button, which shrinks the window away in 0.21 s.
class ResultWindow : public CanvasBasedWindow {
public:
    static void Describe(Fields<ResultWindow>& f) {
        f.Inherit<CanvasBasedWindow>()
            .Field("_moneyForDistance", &ResultWindow::_moneyForDistance)
            .Field("_moneyForKills", &ResultWindow::_moneyForKills)
            .Field("_totalMoney", &ResultWindow::_totalMoney)
            .Field("_levelProgressFillLayer", &ResultWindow::_levelProgressFillLayer);
    }

    // The three numbers last shown (distance, kills, total), for snapshots and tests.
    int ShownDistanceMoney() const { return _shownDistanceMoney; }
    int ShownKillMoney() const { return _shownKillMoney; }
    int ShownTotalMoney() const { return _shownTotalMoney; }
    float ShownProgress() const;

protected:
    // Fills the numbers and the progress bar (progress 0..1) and brings the button in.
    void ShowResult(float completePercent, int moneyForKills, MyButton* button);
    // Shrinks the window away and takes the button out.
    void HideResult(MyButton* button);

private:
    Ref<Text> _moneyForDistance;
    Ref<Text> _moneyForKills;
    Ref<Text> _totalMoney;
    Ref<Image> _levelProgressFillLayer;

    Tween _shrinkTween;
    float _shownProgress = 0;
    int _shownDistanceMoney = 0;
    int _shownKillMoney = 0;
    int _shownTotalMoney = 0;
};

}  // namespace horde

/*
 * Registers the interface's component types and one record type with the content registry, each as
 * a template argument; the record is also given its name here.
 */
#include "game/ui/UiContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/ui/CanvasGroupBased.h"
#include "game/ui/GameWindow.h"
#include "game/ui/HideSettingsButton.h"
#include "game/ui/LosingWindow.h"
#include "game/ui/MultiplierBonusPanel.h"
#include "game/ui/MyButton.h"
#include "game/ui/ResourceData.h"
#include "game/ui/ResourceView.h"
#include "game/ui/ResourceViewElement.h"
#include "game/ui/SceneUI.h"
#include "game/ui/SettingsExpandButton.h"
#include "game/ui/SoundButton.h"
#include "game/ui/SoundHandler.h"
#include "game/ui/VibrationHandler.h"
#include "game/ui/VibroButton.h"
#include "game/ui/VictoryWindow.h"

namespace horde {

void RegisterUiContent(ContentRegistry& registry) {
    registry.AddComponent<MyButton>();
    registry.AddComponent<CanvasBasedWindow>();
    registry.AddComponent<GameWindow>();
    registry.AddComponent<VictoryWindow>();
    registry.AddComponent<LosingWindow>();
    registry.AddComponent<SceneUI>();
    registry.AddComponent<VibrationHandler>();
    registry.AddComponent<CanvasGroupBased>();
    registry.AddComponent<SettingsExpandButton>();
    registry.AddComponent<VibroButton>();
    // SettingSwitchButton, the base, is abstract and so is not registered itself: its fields reach
    // content through the Inherit call in SoundButton's Describe.
    registry.AddComponent<SoundButton>();
    registry.AddComponent<SoundHandler>();
    registry.AddComponent<HideSettingsButton>();
    registry.AddComponent<MultiplierBonusPanel>();
    // The money counter.
    registry.AddRecord<ResourceData>("ResourceData");
    // Content sets only the text and the icon of a counter; its record, auto-hide flag and type
    // arrive at run time through Init.
    registry.AddComponent<ResourceViewElement>();
    registry.AddComponent<ResourceView>();
}

}  // namespace horde

/*
 * Checks on a small hand-built button that one interactable flag drives the look and the click
 * event together. The fixture builds a root image, two overlay images and a cost text, hands them
 * to the button and counts its OnClick events, so a test can tell a swallowed click from a
 * delivered one.
 */
#include "game/merge/BuyButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

class BuyButtonTest : public EngineFixture {
protected:
    BuyButtonTest() {
        // The in-memory store goes in before any object is made, so no saved value from outside
        // the test can reach the button.
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        GameObject* root = Make("Buy");
        image = root->AddComponent<Image>();
        for (const char* name : {"Lock", "Shade"})
            disabledImages.push_back(Make(name, &root->transform())->AddComponent<Image>());
        cost = Make("Cost", &root->transform())->AddComponent<Text>();
        button = root->AddComponent<BuyButton>();
        button->SetParts({disabledImages[0], disabledImages[1]}, cost, kActive, kDisabled);
        button->OnClick.Subscribe([this] { ++clicks; });
    }

    static constexpr Color kActive{0.1f, 0.6f, 0.1f, 1};
    static constexpr Color kDisabled{0.4f, 0.4f, 0.4f, 1};
    BuyButton* button = nullptr;
    Image* image = nullptr;
    std::vector<Image*> disabledImages;
    Text* cost = nullptr;
    int clicks = 0;
};

TEST_F(BuyButtonTest, NotInteractableShowsTheDisabledLookAndIgnoresClicks) {
    // A colour unlike both outline colours, so any tint put on the base image would show.
    image->SetColor(Color{0.2f, 0.8f, 0.3f, 1});
    button->SetInteractable(false);
    for (Image* i : disabledImages) EXPECT_TRUE(i->gameObject().activeSelf());
    EXPECT_EQ(cost->outlineColor(), kDisabled);
    EXPECT_EQ(image->color(), (Color{0.2f, 0.8f, 0.3f, 1}));  // no dimming of the base button
    button->ClickButton();
    EXPECT_EQ(clicks, 0);

    // Switching the same button back shows that the disabled look is undone and that the
    // subscription survived it.
    button->SetInteractable(true);
    for (Image* i : disabledImages) EXPECT_FALSE(i->gameObject().activeSelf());
    EXPECT_EQ(cost->outlineColor(), kActive);
    button->ClickButton();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace horde::testing

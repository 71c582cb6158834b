#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "render/Window.h"

namespace horde {
namespace {

// Without a display server there is no window, even though SDL could start its offscreen driver: the game
// then plays headless, as the command line promises.
TEST(NoDisplay, WithoutADisplayThereIsNoWindowAndTheReasonSaysSo) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
    std::string why;
    EXPECT_EQ(Window::TryOpen(Window::Options{}, &why), nullptr);
    EXPECT_NE(why.find("no display"), std::string::npos) << why;
}

}  // namespace
}  // namespace horde

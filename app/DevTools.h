#pragma once

namespace horde {

// What the developer panel's buttons do in the running game scene. Each call looks the scene up once; none
// runs per frame.
namespace DevTools {

// Saves `index` as the level to play and loads it as a fresh load would show it.
void PickLevel(int index);
// Deactivates (true) or activates again the three interface windows, so hidden buttons take no touch either.
void SetWindowsHidden(bool hidden);

}  // namespace DevTools

}  // namespace horde

#include "game/tutorial/Tutorial.h"

namespace horde {

bool Tutorial::IsDoneSaved() {
    BoolDataValueSavable saved{kSaveKey};
    return saved.Value();
}

}  // namespace horde

/*
 * Defines the virtual destructor used when deleting through a PrefsStore pointer.
 */
#include "engine/prefs/PrefsStore.h"

namespace horde {

PrefsStore::~PrefsStore() = default;

}  // namespace horde

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace horde {

// Base of the scene-wide single components: the first one created becomes the shared Instance of its type; a
// later one logs a warning and stays unregistered (it keeps working on its own, but nobody reaches it).
template <class T>
class SharedInstance : public Component {
public:
    static T* Instance() { return _instance.Get(); }

    void Awake() override { Register(); }
    void OnDestroy() override { Unregister(); }

    static void ResetProcessState() { _instance.Reset(); }

protected:
    bool Register() {
        if (T* existing = _instance.Get(); existing && existing != static_cast<T*>(this)) {
            Log::Warning("[Singleton] Trying to instantiate a second instance of a singleton class.");
            return false;
        }
        _instance = static_cast<T*>(this);
        return true;
    }
    // From now on no instance exists (the component is about to go).
    void Unregister() {
        if (_instance.Get() == static_cast<T*>(this)) _instance.Reset();
    }

private:
    static inline Ref<T> _instance;
};

}  // namespace horde

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Session.h"

namespace horde {

// Base of the scene-wide single components: the first one created in an engine's run becomes the shared
// Instance of its type; a later one logs a warning and stays unregistered (it keeps working on its own, but
// nobody reaches it).
template <class T>
class SharedInstance : public Component {
public:
    static T* Instance() { return SharedInstanceRef().Get(); }

    void Awake() override { Register(); }
    void OnDestroy() override { Unregister(); }

protected:
    bool Register() {
        if (T* existing = SharedInstanceRef().Get(); existing && existing != static_cast<T*>(this)) {
            Log::Warning("[Singleton] Trying to instantiate a second instance of a singleton class.");
            return false;
        }
        SharedInstanceRef() = static_cast<T*>(this);
        return true;
    }
    // From now on no instance exists (the component is about to go).
    void Unregister() {
        if (SharedInstanceRef().Get() == static_cast<T*>(this)) SharedInstanceRef().Reset();
    }

private:
    static Ref<T>& SharedInstanceRef() { return Session::Current().Get<SessionInstance<T>>().instance; }
};

}  // namespace horde

#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenCallback.h"
#include "engine/tween/TweenDriver.h"
#include "engine/tween/TweenTarget.h"

namespace horde {

// Runs every tween of one engine: a service (Engine::Service<TweenManager>) whose OnTween step advances the
// live tweens by the frame's dt, in creation order. Tweens live in pooled slots that are reused once a tween
// ended, with their driver and callbacks kept inside the slot, so once the pool has grown to the most tweens
// alive at once neither running nor making a tween allocates (a driver larger than kDriverBytes, or a
// callback capturing more than TweenCallback::kInlineBytes, still goes to the heap). A handle names its slot
// and the serial the slot had when the tween was made, so a handle kept past its tween never reaches the
// tween that reuses the slot.
//
// Game code does not talk to the manager: it uses the factories of Tweens.h and the Tween / Sequence handles.
class TweenManager : public EngineSystem {
public:
    TweenManager();
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    SystemPhase Phase() const override { return SystemPhase::Tween; }
    void OnTween(float deltaTime) override;

    // The running engine's manager, made on first use.
    static TweenManager& Get();
    // nullptr when no engine runs or it never made a tween.
    static TweenManager* Find();

    // Live top-level tweens and sequences (tweens nested in a sequence count with it).
    size_t ActiveCount() const;
    // Slots made so far, in use or pooled.
    size_t SlotCount() const { return _slots.size(); }

    // A new tween moving `driver` (nullptr for a plain timer such as a delayed call) over `duration` seconds.
    Tween Create(std::unique_ptr<TweenDriver> driver, float duration, const TweenTarget& target);
    // The same with a driver of type D built from `args` inside the tween's slot: no allocation when D fits.
    template <class D, class... Args>
    Tween Emplace(float duration, const TweenTarget& target, Args&&... args) {
        static_assert(std::is_base_of_v<TweenDriver, D>, "a tween driver derives from TweenDriver");
        const uint32_t index = Allocate();
        Slot& s = SlotAt(index);
        if constexpr (kDriverFitsInline<D>) {
            s.driver = ::new (static_cast<void*>(s.driverStorage)) D(std::forward<Args>(args)...);
        } else {
            s.driver = new D(std::forward<Args>(args)...);
            s.driverOnHeap = true;
        }
        return Begin(index, duration, target);
    }

    static constexpr size_t kDriverBytes = 112;
    template <class D>
    static constexpr bool kDriverFitsInline = sizeof(D) <= kDriverBytes &&
                                              alignof(D) <= alignof(std::max_align_t);
    Sequence CreateSequence();

    int KillTarget(const TweenTarget& target, bool complete);
    bool IsTweening(const TweenTarget& target) const;
    int KillAll(bool complete);

private:
    friend class Tween;
    friend class Sequence;

    static constexpr uint32_t kNone = 0xffffffffu;

    struct Item {
        uint32_t slot = kNone;  // kNone: a callback
        TweenCallback callback;
        double start = 0;
        double end = 0;
        int64_t firedCycle = -1;  // callbacks run at most once per cycle of their sequence
    };

    struct Slot {
        Slot() = default;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot() { DropDriver(*this); }

        uint32_t serial = 0;  // 0 while pooled
        bool isSequence = false;
        // Settings.
        double duration = 0;  // one cycle, seconds
        int loops = 1;        // -1: forever
        LoopType loopType = LoopType::Restart;
        double delay = 0;
        Ease ease = Easing::kDefault;
        bool useCurve = false;
        AnimationCurve curve;
        TweenTarget target;
        TweenDriver* driver = nullptr;  // in driverStorage, or on the heap when driverOnHeap
        bool driverOnHeap = false;
        alignas(std::max_align_t) unsigned char driverStorage[kDriverBytes];
        TweenCallback onStart, onUpdate, onComplete;
        // State.
        uint32_t parent = kNone;  // the sequence that owns it
        bool touched = false;     // the manager has stepped it (delay counting or running)
        bool delayDone = false;
        double elapsedDelay = 0;
        bool started = false;
        double position = 0;  // seconds played, delay excluded
        bool completed = false;
        bool paused = false;
        bool killed = false;
        bool completing = false;  // inside Kill(true)
        // Sequences.
        std::vector<Item> items;
        double lastInsert = 0;
        double local = 0;  // timeline time reached in the current cycle
        int64_t cycle = 0;
        bool freshCycle = true;  // nothing of the current cycle has run yet
    };

    Slot* Resolve(const Tween& handle);
    const Slot* Resolve(const Tween& handle) const;
    Slot& SlotAt(uint32_t index) { return *_slots[index]; }
    uint32_t Allocate(bool forSequence = false);
    Tween Begin(uint32_t index, float duration, const TweenTarget& target);
    static void DropDriver(Slot& slot);

    void Kill(uint32_t index, bool complete);
    void MarkKilled(uint32_t index);
    void Release(uint32_t index);
    void FlushReleases();

    bool TargetsAlive(const Slot& slot) const;
    static double FullDuration(const Slot& slot);
    double CompletionPosition(const Slot& slot) const;

    // Moves a tween or sequence to `position` (seconds since its start). False when a target was found dead.
    bool Goto(uint32_t index, double position, bool silent);
    bool GotoTweener(uint32_t index, double position, bool silent);
    bool GotoSequence(uint32_t index, double position, bool silent);
    // The end of a Goto: onUpdate, then onComplete on the step that reaches the end (again after a rewind).
    bool FinishGoto(uint32_t index, bool done, bool silent);
    bool RunTimeline(uint32_t index, double from, double to, bool includeFrom, int64_t cycle, bool silent);
    bool Rewind(uint32_t index);
    void Fire(uint32_t index, TweenCallback Slot::*callback);
    void FireItem(uint32_t index, size_t item);
    float EasedProgress(const Slot& slot, float t) const;

    // Handle operations.
    enum class Placement { Append, Join, Insert };
    void Place(const Sequence& sequence, const Tween& tween, Placement placement, double at);
    void AddCallback(const Sequence& sequence, TweenCallback callback, double at, bool append);
    void AddInterval(const Sequence& sequence, double seconds, bool prepend);
    bool Playable(const Slot& sequence) const;

    std::vector<std::unique_ptr<Slot>> _slots;
    std::vector<uint32_t> _free;
    std::vector<uint32_t> _freeSequenceSlots;  // pooled slots whose item list has storage
    std::vector<uint32_t>
        _active;  // top-level tweens in creation order; ended ones are swept after each step
    std::vector<uint32_t> _releases;   // ended while the manager was busy; pooled once it is not
    std::vector<uint32_t> _releasing;  // the batch being pooled now
    int _busy = 0;                     // depth of steps and callbacks running
};

}  // namespace horde

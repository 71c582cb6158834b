/*
 * Owns the pooled slots behind tween and sequence handles and advances them once per frame.
 * OnTween steps each root slot through Goto, which turns a position into a cycle and an eased
 * progress for a driver, or runs a sequence's timeline, which calls Goto again for its nested
 * tweens. Callbacks may create or kill tweens at almost any point, so killing only marks a slot;
 * the slot is emptied and reused by FlushReleases, after the sweep of _active. Code that has run a
 * callback must therefore check killed before it goes on.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace horde {
namespace {

// Frame times are floats summed in double; a tween whose end is closer than this counts as ended, so that a
// 0.25 s tween ends on the 15th 1/60 s frame whatever the rounding.
constexpr double kEpsilon = 1e-6;

// Serials are unique for the whole process, so a handle kept from an earlier engine never matches a slot of a
// later one. Not game state: nothing depends on their values.
uint32_t g_lastSerial = 0;
uint32_t NextSerial() {
    // 0 marks a free slot and an empty handle, so the counter skips it when it wraps around.
    if (++g_lastSerial == 0) ++g_lastSerial;
    return g_lastSerial;
}

// The cycle a position falls in. A cycle owns its end instant, so a tween stopped exactly on a loop boundary
// shows the end of the cycle it finished rather than the start of the next.
double CycleOf(double position, double cycleLength) {
    // With cycles of 0.25 s, position 0.5 gives ceil(2) - 1 = 1, the second cycle at its end.
    // Position 0 would give -1, hence the max.
    return std::max(0.0, std::ceil(position / cycleLength) - 1.0);
}

double SanitizedSeconds(float seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

}  // namespace

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

TweenManager& TweenManager::Get() {
    return Engine::Current().Service<TweenManager>();
}

TweenManager* TweenManager::Find() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->FindService<TweenManager>() : nullptr;
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (uint32_t index : _active) {
        const Slot& s = *_slots[index];
        // A sequence counts as one, whatever it contains. Killed slots stay in _active until the
        // next sweep and must be skipped.
        if (s.serial != 0 && !s.killed && s.parent == kNone) ++n;
    }
    return n;
}

uint32_t TweenManager::Allocate(bool forSequence) {
    // A sequence takes a slot that held one before, whose item list still has its storage; a tween takes any
    // other first, so those stay for sequences.
    std::vector<uint32_t>& preferred = forSequence ? _freeSequenceSlots : _free;
    std::vector<uint32_t>& other = forSequence ? _free : _freeSequenceSlots;
    uint32_t index;
    if (!preferred.empty()) {
        index = preferred.back();
        preferred.pop_back();
    } else if (!other.empty()) {
        index = other.back();
        other.pop_back();
    } else {
        index = static_cast<uint32_t>(_slots.size());
        // Each slot is its own heap object, so a Slot reference held across a callback stays valid
        // when new tweens make _slots grow.
        _slots.push_back(std::make_unique<Slot>());
    }
    _slots[index]->serial = NextSerial();
    return index;
}

TweenManager::Slot* TweenManager::Resolve(const Tween& handle) {
    if (handle._serial == 0 || handle._slot >= _slots.size()) return nullptr;
    Slot& s = *_slots[handle._slot];
    // A killed slot keeps its serial until it is released, so the serial alone would not show that
    // the tween has ended.
    return s.serial == handle._serial && !s.killed ? &s : nullptr;
}

const TweenManager::Slot* TweenManager::Resolve(const Tween& handle) const {
    return const_cast<TweenManager*>(this)->Resolve(handle);
}

Tween TweenManager::Create(std::unique_ptr<TweenDriver> driver, float duration, const TweenTarget& target) {
    const uint32_t index = Allocate();
    Slot& s = SlotAt(index);
    s.driver = driver.release();
    // Tells DropDriver to use delete. A driver without this flag has only its destructor called,
    // and its memory is not freed.
    s.driverOnHeap = s.driver != nullptr;
    return Begin(index, duration, target);
}

Tween TweenManager::Begin(uint32_t index, float duration, const TweenTarget& target) {
    assert(!std::isnan(duration) && "a tween duration must be a number of seconds");
    Slot& s = SlotAt(index);
    s.duration = SanitizedSeconds(duration);
    s.target = target;
    // The entry stays even if the tween is nested later in the frame; the sweep in OnTween then
    // takes it out.
    _active.push_back(index);
    return Tween(index, s.serial);
}

void TweenManager::DropDriver(Slot& s) {
    if (!s.driver) return;
    if (s.driverOnHeap)
        delete s.driver;
    else
        s.driver->~TweenDriver();
    s.driver = nullptr;
    s.driverOnHeap = false;
}

Sequence TweenManager::CreateSequence() {
    const uint32_t index = Allocate(true);
    Slot& s = SlotAt(index);
    s.isSequence = true;
    s.ease = Ease::Linear;
    _active.push_back(index);
    return Sequence(index, s.serial);
}

// --- the frame step ----------------------------------------------------------------------------------------

void TweenManager::OnTween(float deltaTime) {
    const double dt = std::isfinite(deltaTime) && deltaTime > 0 ? deltaTime : 0.0;
    // Tweens made during this step (by callbacks) sit past `count` and first run next frame.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = _active[i];
        Slot& s = SlotAt(index);
        // Nested tweens are moved by their sequence's timeline; stepping them here as well would
        // advance them twice.
        if (s.killed || s.parent != kNone || s.paused) continue;
        if (!TargetsAlive(s)) {
            MarkKilled(index);
            continue;
        }
        // Set even while the delay is still running, so from the first step the delay, loops and
        // sequence layout are fixed.
        s.touched = true;
        double step = dt;
        if (!s.delayDone) {
            s.elapsedDelay += step;
            // With a delay of 0.1 s and frames of 0.06 s, the first frame stops here; the second
            // reaches 0.12 and plays the remaining 0.02 s.
            if (s.elapsedDelay + kEpsilon < s.delay) continue;
            // The part of the frame after the delay already counts.
            step = std::max(0.0, s.elapsedDelay - s.delay);
            s.delayDone = true;
        }
        const double position = s.started ? s.position + step : step;
        const bool alive = Goto(index, position, false);
        // A callback may have killed this tween during Goto, in which case it is already queued
        // for release.
        if (s.killed) continue;
        if (!alive || s.completed) MarkKilled(index);
    }

    // Nested slots leave the list for good here. They are released later through MarkKilled on
    // their sequence.
    std::erase_if(_active, [this](uint32_t index) {
        const Slot& s = *_slots[index];
        return s.killed || s.parent != kNone;
    });
    FlushReleases();
}

// --- ending tweens -----------------------------------------------------------------------------------------

void TweenManager::Kill(uint32_t index, bool complete) {
    Slot& s = SlotAt(index);
    if (s.serial == 0 || s.killed) return;
    if (s.parent != kNone) {
        assert(false && "a tween inside a sequence belongs to it: kill the sequence instead");
        return;
    }
    // The completing flag stops recursion: if OnComplete itself calls Kill(true), the inner call
    // skips the jump and only marks the slot. With a dead target the tween ends without callbacks.
    if (complete && !s.completing && TargetsAlive(s)) {
        s.completing = true;
        s.touched = true;
        s.delayDone = true;
        const bool alive = Goto(index, CompletionPosition(s), false);
        // An endless loop never reaches `completed` by position.
        if (alive && !s.killed && !s.completed) {
            s.completed = true;
            Fire(index, &Slot::onComplete);
        }
        s.completing = false;
    }
    MarkKilled(index);
}

// Ends a slot and everything nested in it without running callbacks. The killed test ensures that
// a slot is queued for release once, since a second entry would put it on a free list twice.
// Contents stay intact until FlushReleases, so callers further up the stack can still read the
// slot.
void TweenManager::MarkKilled(uint32_t index) {
    Slot& s = SlotAt(index);
    if (s.killed || s.serial == 0) return;
    s.killed = true;
    _releases.push_back(index);
    for (const Item& item : s.items)
        if (item.slot != kNone) MarkKilled(item.slot);
}

void TweenManager::Release(uint32_t index) {
    Slot& s = SlotAt(index);
    // From here no handle resolves to this slot, including from destructors of the driver and
    // callbacks destroyed below.
    s.serial = 0;
    s.isSequence = false;
    s.duration = 0;
    s.loops = 1;
    s.loopType = LoopType::Restart;
    s.delay = 0;
    s.ease = Easing::kDefault;
    s.useCurve = false;
    s.curve.Clear();  // keeps the keys' storage for the next curve
    s.target = TweenTarget();
    DropDriver(s);
    s.onStart = nullptr;
    s.onUpdate = nullptr;
    s.onComplete = nullptr;
    s.parent = kNone;
    s.touched = false;
    s.delayDone = false;
    s.elapsedDelay = 0;
    s.started = false;
    s.position = 0;
    s.completed = false;
    s.paused = false;
    s.killed = false;
    s.completing = false;
    s.items.clear();  // keeps its capacity for the next sequence
    s.lastInsert = 0;
    s.local = 0;
    s.cycle = 0;
    s.freshCycle = true;
    (s.items.capacity() > 0 ? _freeSequenceSlots : _free).push_back(index);
}

void TweenManager::FlushReleases() {
    // Only here, after the sweep of _active: a slot must not be reused while an old entry may still name it.
    // Releasing destroys callbacks and drivers, whose captures may kill other tweens as they go; those are
    // still in _active, so they wait for the next sweep.
    _releasing.swap(_releases);
    // Kills made while releasing go into _releases, not into the list being walked, so this loop
    // is not disturbed.
    for (uint32_t index : _releasing) Release(index);
    _releasing.clear();
}

int TweenManager::KillTarget(const TweenTarget& target, bool complete) {
    if (target.empty()) return 0;
    int killed = 0;
    // OnComplete may add tweens while this runs. The fixed count leaves those alone, and indexing
    // stays valid if _active reallocates.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = _active[i];
        const Slot& s = SlotAt(index);
        // For a sequence only its own target is compared, not the targets of the tweens inside it.
        if (s.killed || s.parent != kNone || !s.target.Matches(target)) continue;
        Kill(index, complete);
        ++killed;
    }
    return killed;
}

bool TweenManager::IsTweening(const TweenTarget& target) const {
    if (target.empty()) return false;
    // Scans all slots because nested tweens drop out of _active at the sweep, yet still count as
    // moving their target while their root is not paused.
    for (const auto& slot : _slots) {
        const Slot& s = *slot;
        if (s.serial == 0 || s.killed || !s.target.Matches(target)) continue;
        const Slot* root = &s;
        while (root->parent != kNone) root = _slots[root->parent].get();
        if (!root->paused) return true;
    }
    return false;
}

int TweenManager::KillAll(bool complete) {
    int killed = 0;
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = _active[i];
        const Slot& s = SlotAt(index);
        if (s.killed || s.parent != kNone || s.serial == 0) continue;
        Kill(index, complete);
        ++killed;
    }
    return killed;
}

// --- positions ---------------------------------------------------------------------------------------------

bool TweenManager::TargetsAlive(const Slot& s) const {
    if (!s.target.IsAlive()) return false;
    if (s.driver && !s.driver->IsAlive()) return false;
    for (const Item& item : s.items)
        if (item.slot != kNone && !TargetsAlive(*_slots[item.slot])) return false;
    return true;
}

double TweenManager::FullDuration(const Slot& s) {
    // Tested before the loop count, so an endless tween of zero length has a full duration of 0
    // and completes on its first step.
    if (s.duration <= 0) return 0;
    if (s.loops < 0) return std::numeric_limits<double>::infinity();
    return s.duration * s.loops;
}

double TweenManager::CompletionPosition(const Slot& s) const {
    if (s.loops >= 0 || s.duration <= 0) return FullDuration(s);
    // Endless: the end of the current cycle, or of the next one if the current one plays backwards, so the
    // value lands on the end value.
    const double position = s.started ? s.position : 0.0;
    // For a yoyo with 1 s cycles at position 1.5, the cycle is 1, which plays backwards; it is
    // raised to 2 and the result is 3, the end of a forward cycle.
    double cycle = CycleOf(position, s.duration);
    if (s.loopType == LoopType::Yoyo && std::fmod(cycle, 2.0) == 1.0) cycle += 1;
    return (cycle + 1) * s.duration;
}

float TweenManager::EasedProgress(const Slot& s, float t) const {
    if (s.useCurve) {
        // Progress is stretched to the curve's own length: for a curve ending at 2, t = 0.5 is
        // evaluated at time 1. An end time of 0 or less is evaluated at 0.
        const float end = s.curve.endTime();
        return s.curve.Evaluate(end > 0 ? t * end : 0.0f);
    }
    return Easing::Evaluate(s.ease, t);
}

// Shared last part of both Goto variants. The completed flag makes OnComplete run once on reaching
// the end, and clearing it when the position is short of the end lets a nested tween complete
// again in a later cycle. True means the targets are alive, not that the tween is; callers test
// killed themselves.
bool TweenManager::FinishGoto(uint32_t index, bool done, bool silent) {
    Slot& s = SlotAt(index);
    if (!silent) {
        Fire(index, &Slot::onUpdate);
        if (s.killed) return true;
    }
    if (done && !s.completed) {
        s.completed = true;
        if (!silent) Fire(index, &Slot::onComplete);
    } else if (!done) {
        s.completed = false;
    }
    return true;
}

bool TweenManager::Goto(uint32_t index, double position, bool silent) {
    return SlotAt(index).isSequence ? GotoSequence(index, position, silent)
                                    : GotoTweener(index, position, silent);
}

bool TweenManager::GotoTweener(uint32_t index, double position, bool silent) {
    Slot& s = SlotAt(index);
    if (!s.target.IsAlive() || (s.driver && !s.driver->IsAlive())) return false;
    const double full = FullDuration(s);
    position = std::max(0.0, position);
    // Snaps to the exact end, so the last Apply gets full progress despite rounding. For an
    // endless tween full is infinity and this does not trigger.
    if (position >= full - kEpsilon) position = full;

    if (!s.started) {
        // Stays set when a sequence rewinds, so the driver reads its start value once and later
        // cycles replay from that same value.
        s.started = true;
        if (s.driver) s.driver->Start();
        if (!silent) {
            Fire(index, &Slot::onStart);
            if (s.killed) return true;
            // OnStart may have destroyed the target, so check again before the driver writes to
            // it.
            if (!s.target.IsAlive() || (s.driver && !s.driver->IsAlive())) return false;
        }
    }
    s.position = position;

    // Without a duration there is nothing to divide by, and the tween goes straight to its end
    // value.
    double t = 1.0;
    if (s.duration > 0) {
        double cycle;
        double inCycle;
        if (position >= full) {
            // A finished yoyo with 2 loops has last cycle 1, an odd one, so t becomes 0 and the
            // tween rests on its start value.
            cycle = s.loops - 1;
            inCycle = s.duration;
        } else {
            cycle = CycleOf(position, s.duration);
            // With 0.5 s cycles, position 0.7 is cycle 1 with 0.2 s played, so t is 0.4, or 0.6 in
            // a yoyo.
            inCycle = std::clamp(position - cycle * s.duration, 0.0, s.duration);
        }
        t = inCycle / s.duration;
        if (s.loopType == LoopType::Yoyo && std::fmod(cycle, 2.0) == 1.0) t = 1.0 - t;
    }
    if (s.driver) s.driver->Apply(EasedProgress(s, static_cast<float>(t)));

    return FinishGoto(index, position >= full, silent);
}

bool TweenManager::GotoSequence(uint32_t index, double position, bool silent) {
    Slot& s = SlotAt(index);
    if (!s.target.IsAlive()) return false;
    const double length = s.duration;
    const double full = FullDuration(s);
    position = std::max(0.0, position);
    if (position >= full - kEpsilon) position = full;

    if (!s.started) {
        s.started = true;
        s.cycle = 0;
        s.local = 0;
        // A fresh cycle includes its starting instant, without which callbacks placed at time 0
        // would be skipped.
        s.freshCycle = true;
        if (!silent) {
            Fire(index, &Slot::onStart);
            if (s.killed) return true;
        }
    }

    // Where `position` lands: a cycle and a time on the timeline (counted backwards in yoyo's odd cycles).
    int64_t cycle = 0;
    double local = 0;
    if (length > 0) {
        double inCycle;
        if (position >= full) {
            cycle = s.loops - 1;
            inCycle = length;
        } else {
            cycle = static_cast<int64_t>(CycleOf(position, length));
            inCycle = std::clamp(position - static_cast<double>(cycle) * length, 0.0, length);
        }
        const bool backwards = s.loopType == LoopType::Yoyo && cycle % 2 == 1;
        local = backwards ? length - inCycle : inCycle;
    }

    bool alive = true;
    // With a length of 1, moving from 0.9 to 2.3 plays cycle 0 up to 1.0, skips cycle 1, and plays
    // cycle 2 from 0 to 0.3.
    if (cycle > s.cycle) {
        // Finish the cycle in progress, then enter the new one (cycles skipped whole by a long frame do not
        // run).
        const bool wasBackwards = s.loopType == LoopType::Yoyo && s.cycle % 2 == 1;
        // Passes the old cycle number, so callbacks at the tail are recorded against the cycle
        // they belong to.
        alive = RunTimeline(index, s.local, wasBackwards ? 0.0 : length, s.freshCycle, s.cycle, silent);
        if (alive && !s.killed) {
            if (s.loopType == LoopType::Restart) {
                alive = Rewind(index);
                if (alive) {
                    s.cycle = cycle;
                    alive = RunTimeline(index, 0.0, local, true, cycle, silent);
                }
            } else {
                const bool backwards = cycle % 2 == 1;
                s.cycle = cycle;
                // The turning point was already handled by the pass before, so includeFrom is
                // false and a callback at time 0 does not run again when play turns forward.
                alive = RunTimeline(index, backwards ? length : 0.0, local, false, cycle, silent);
            }
        }
    } else {
        // Same cycle (or, for a sequence nested in a yoyo, an earlier one: moved straight to the new time).
        alive = RunTimeline(index, s.local, local, s.freshCycle, cycle, silent);
    }
    if (!alive) return false;
    if (s.killed) return true;
    s.position = position;

    return FinishGoto(index, position >= full, silent);
}

// Moves the timeline from one time to another, running the callbacks crossed and moving each
// nested tween touched. Returns false if a nested target is gone, which ends the whole sequence; a
// kill by a callback returns true and is seen through killed.
bool TweenManager::RunTimeline(uint32_t index, double from, double to, bool includeFrom, int64_t cycle,
                               bool silent) {
    Slot& s = SlotAt(index);
    const size_t count = s.items.size();
    // Forward in placement order, backward in reverse, so the tween placed last wins where two overlap.
    const bool forward = to >= from;
    for (size_t k = 0; k < count; ++k) {
        const size_t i = forward ? k : count - 1 - k;
        Item& item = s.items[i];
        if (item.slot == kNone) {
            // The starting time is left out and the end included, so a callback at 0.5 runs in the
            // step that ends at 0.5 and not in the next one from 0.5 to 0.6.
            const bool crossed =
                forward ? (includeFrom ? item.start >= from : item.start > from) && item.start <= to
                        : item.start >= to && item.start < from;
            if (crossed && !silent && item.firedCycle != cycle) {
                // Recorded before the call, so the callback counts as run for this cycle whatever
                // it does.
                item.firedCycle = cycle;
                FireItem(index, i);
                if (s.killed) return true;
            }
            continue;
        }
        const bool touched = forward
                                 ? item.start <= to && (item.end > from || (includeFrom && item.end >= from))
                                 : item.start < from && item.end >= to;
        if (!touched) continue;
        // A step past the item's end still lands exactly on it: for an item from 0.2 to 0.5,
        // moving to 0.7 gives position 0.3, which completes the nested tween.
        const double childPosition = std::clamp(to - item.start, 0.0, item.end - item.start);
        if (!Goto(item.slot, childPosition, silent)) return false;
        if (s.killed) return true;
    }
    s.local = to;
    s.cycle = cycle;
    s.freshCycle = false;
    return true;
}

// Puts nested tweens back to their start values for the next Restart cycle, without callbacks.
// Walking backwards matters when several tweens share a target: the earliest one writes last, so
// its start value remains.
bool TweenManager::Rewind(uint32_t index) {
    Slot& s = SlotAt(index);
    for (size_t k = s.items.size(); k-- > 0;) {
        Item& item = s.items[k];
        if (item.slot == kNone) {
            item.firedCycle = -1;
            continue;
        }
        Slot& child = SlotAt(item.slot);
        // A tween not reached yet has no start value to go back to.
        if (!child.started) continue;
        if (child.isSequence) {
            if (!Rewind(item.slot)) return false;
            child.cycle = 0;
        } else {
            if (!child.target.IsAlive() || (child.driver && !child.driver->IsAlive())) return false;
            if (child.driver) child.driver->Apply(EasedProgress(child, 0.0f));
        }
        child.position = 0;
        child.completed = false;
    }
    s.local = 0;
    s.freshCycle = true;
    return true;
}

void TweenManager::Fire(uint32_t index, TweenCallback Slot::*callback) {
    Slot& s = SlotAt(index);
    if (!(s.*callback)) return;
    // The serial tells whether the slot still holds the same tween after the call, so the callback
    // is not handed to another one.
    const uint32_t serial = s.serial;
    // Run it moved out onto the stack: the callback may replace itself, kill its tween or make new ones, and
    // its captures must outlive all of that.
    TweenCallback call = std::move(s.*callback);
    call();
    Slot& after = SlotAt(index);
    // Put back for later runs, such as OnUpdate next frame, unless the callback has set a
    // replacement, which then wins.
    if (after.serial == serial && !(after.*callback)) after.*callback = std::move(call);
}

void TweenManager::FireItem(uint32_t index, size_t item) {
    Slot& s = SlotAt(index);
    if (!s.items[item].callback) return;
    const uint32_t serial = s.serial;
    TweenCallback call = std::move(s.items[item].callback);
    call();
    Slot& after = SlotAt(index);
    // Also checks the index, as the item list may have changed during the call.
    if (after.serial == serial && item < after.items.size() && !after.items[item].callback)
        after.items[item].callback = std::move(call);
}

// --- building sequences ------------------------------------------------------------------------------------

bool TweenManager::Playable(const Slot& sequence) const {
    if (!sequence.isSequence) {
        assert(false && "sequence operations need a handle from Sequence::Create");
        return false;
    }
    // Refusing a sequence that is already nested also rules out loops: once A is inside B, nothing
    // can be placed into A, not even B.
    if (sequence.touched || sequence.parent != kNone) {
        assert(false && "build a sequence completely in the frame it is made, before it runs or is nested");
        return false;
    }
    return true;
}

void TweenManager::Place(const Sequence& sequence, const Tween& tween, Placement placement, double at) {
    Slot* q = Resolve(sequence);
    if (!q) return;
    if (!Playable(*q)) return;
    Slot* c = Resolve(tween);
    if (!c) {
        assert(false && "the tween put into a sequence has already ended; make it just before appending it");
        return;
    }
    if (c == q) {
        assert(false && "a sequence cannot contain itself");
        return;
    }
    if (c->parent != kNone) {
        assert(false && "a tween can be in one sequence only");
        return;
    }
    if (c->touched) {
        assert(false &&
               "put tweens into a sequence in the frame they are made, before they run on their own");
        return;
    }
    // An endless tween would have infinite length and the timeline would have no end, so it plays
    // once.
    if (c->loops < 0) c->loops = 1;
    double start = 0;
    switch (placement) {
        case Placement::Append:
            start = q->duration;
            break;
        case Placement::Join:
            start = q->lastInsert;
            break;
        case Placement::Insert:
            start = std::max(0.0, at);
            break;
    }
    // Appending a tween with delay 0.25 and length 0.5 to a 1 s timeline gives start 1.25 and end
    // 1.75, and the timeline grows to 1.75. A following Join starts from 1.25.
    start += c->delay;
    c->delay = 0;
    c->delayDone = true;
    const double length = FullDuration(*c);
    // From now on OnTween, Kill and KillTarget treat the tween as part of the sequence.
    c->parent = sequence._slot;
    Item item;
    item.slot = tween._slot;
    item.start = start;
    item.end = start + length;
    q->items.push_back(std::move(item));
    q->lastInsert = start;
    q->duration = std::max(q->duration, start + length);
}

void TweenManager::AddCallback(const Sequence& sequence, TweenCallback callback, double at, bool append) {
    Slot* q = Resolve(sequence);
    if (!q || !Playable(*q)) return;
    Item item;
    item.callback = std::move(callback);
    // lastInsert is not changed, so a Join after a callback still lines up with the last tween
    // placed.
    item.start = append ? q->duration : std::max(0.0, at);
    item.end = item.start;
    // A callback inserted beyond the end lengthens the timeline, otherwise play would stop before
    // reaching it.
    q->duration = std::max(q->duration, item.start);
    q->items.push_back(std::move(item));
}

void TweenManager::AddInterval(const Sequence& sequence, double seconds, bool prepend) {
    Slot* q = Resolve(sequence);
    if (!q || !Playable(*q)) return;
    if (!(seconds > 0)) return;
    if (prepend) {
        for (Item& item : q->items) {
            item.start += seconds;
            item.end += seconds;
        }
        // Keeps Join lined up with the last tween, which has just moved later too.
        q->lastInsert += seconds;
    }
    q->duration += seconds;
}

}  // namespace horde

#pragma once

#include <cassert>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/StdCompat.h"

namespace horde {

// Identifies an engine object across its life; the generation makes ids of destroyed objects unequal to any
// live one.
struct ObjectId {
    uint32_t index = 0;  // 0 is never a live object
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    // By index, then generation: lets a sorted list of ids be searched.
    auto operator<=>(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object;

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t lease = 0;  // the object's leases so far; 0 until a pool first hands it out
    // Changes at every lease and every destruction, never repeats for the slot (31 bits): what a reference
    // taken during a lease checks, so that it fits beside the index in one word.
    uint32_t leaseStamp = 0;
    uint32_t subscriptions = 0;  // the first of the object's subscription links, 0 for none
};
// A reference's check word: the generation for one taken before any lease, else this flag and the stamp.
constexpr uint32_t kLeasedReference = 0x80000000u;
// Process-wide, like the heap; the engine runs on one thread. Index 0 is never handed out.
struct ObjectTable {
    std::vector<ObjectSlot> slots;
    std::vector<uint32_t> free;
    size_t live = 0;
};
extern HORDE_CONSTINIT_DECLARATION ObjectTable objectTable;

// The class of a pointer to member function given as a template argument.
template <class M>
struct MemberClass;
template <class R, class C, class... A>
struct MemberClass<R (C::*)(A...)> {
    using type = C;
};
template <auto Method>
using MemberClassOf = typename MemberClass<decltype(Method)>::type;

// An event handler that an engine object stands behind, chained from the object's slot. When the object is
// destroyed its events are told to drop the handlers at once, so raising an event needs no check per handler
// of whether its subscriber still lives. The event unlinks its side when a handler is removed or the event
// itself goes.
struct SubscriptionLink {
    void* event = nullptr;
    void (*drop)(void* event, uint32_t position) = nullptr;
    uint32_t position = 0;  // where the event keeps the handler; the event updates it as handlers move
    uint32_t object = 0;    // the subscriber's slot
    uint32_t prev = 0;
    uint32_t next = 0;
};
struct SubscriptionLinks {
    std::vector<SubscriptionLink> links;  // index 0 is never handed out
    std::vector<uint32_t> free;
};
extern HORDE_CONSTINIT_DECLARATION SubscriptionLinks subscriptionLinks;
// Chains a handler to a live object and returns the link; 0 (nothing chained) when the object is gone.
uint32_t LinkSubscription(ObjectId subscriber, void* event, void (*drop)(void*, uint32_t), uint32_t position);
void UnlinkSubscription(uint32_t link);
// Room for `more` links beyond those held now, made before a level runs.
void ReserveSubscriptionLinks(size_t more);
inline void MoveSubscription(uint32_t link, uint32_t position) {
    subscriptionLinks.links[link].position = position;
}

// Engine objects and coroutine frames come from blocks kept per size class, so those of one type created
// together sit together in memory (the frame's walks over components and routines stay in cache), and a
// pooled object or routine that is used again allocates nothing. Sizes above the largest class (2 KiB) use
// the heap.
void* AllocateBlock(std::size_t size);
void FreeBlock(void* block, std::size_t size) noexcept;
// Objects use the blocks, except under the address sanitizer, which keeps them on its own heap so that a use
// after free is caught even when a new object of the same size took the memory (it checks the sizes given
// back here too).
void* AllocateObject(std::size_t size);
void FreeObject(void* object, std::size_t size) noexcept;

// A standard allocator over those blocks, for small shared state that outlives the coroutine that made it
// (a task's result, a cancellation flag): a routine started each time a pooled object is taken then
// allocates nothing once warm.
template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateBlock(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { FreeBlock(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const noexcept {
        return true;
    }
};
}  // namespace detail

// Base of game objects and components: registered in a process-wide slot table so that references can tell
// whether their object still exists.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId Id() const { return _id; }

    // Resolves an id to its object, or nullptr once the object is destroyed.
    static Object* Resolve(ObjectId id) {
        const auto& slots = detail::objectTable.slots;
        if (id.index == 0 || id.index >= slots.size()) return nullptr;
        const detail::ObjectSlot& s = slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static bool IsAlive(ObjectId id) { return Resolve(id) != nullptr; }

    // The number of the object's current lease: how many times a pool has handed it out.
    uint32_t Lease() const { return detail::objectTable.slots[_id.index].lease; }
    // A pool hands the object out again: references taken during an earlier lease read empty from now on,
    // while those taken before its first lease (its own wiring, made with it) keep reading it.
    void BeginLease() {
        detail::ObjectSlot& s = detail::objectTable.slots[_id.index];
        if (++s.lease == 0) s.lease = 1;
        s.leaseStamp = (s.leaseStamp + 1) & ~detail::kLeasedReference;
    }
    static size_t LiveCount() { return detail::objectTable.live; }

    static void* operator new(std::size_t size) { return detail::AllocateObject(size); }
    static void operator delete(void* block, std::size_t size) noexcept { detail::FreeObject(block, size); }
    // Over-aligned types keep the heap's aligned forms.
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* block, std::size_t /*size*/, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

protected:
    Object();

private:
    friend class World;
    // Makes the id stale at once (Resolve gives nullptr, the object no longer counts as live) while the
    // memory stays until the destructor.
    void Retire();
    ObjectId _id;
    bool _retired = false;
};

// A reference to an object that reads as empty once the object is destroyed. Copy it freely; it never
// dangles. A pool does not destroy what it takes back, but it begins a new lease each time it hands an object
// out: a Ref taken during one lease reads empty once the object is out again in a new use. A Ref taken before
// the first lease (the object's own wiring) follows it through all of them.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _ptr(object) {
        if (!object) return;
        const ObjectId id = static_cast<const Object*>(object)->Id();
        const detail::ObjectSlot& s = detail::objectTable.slots[id.index];
        _index = id.index;
        _check = s.lease == 0 ? id.generation : (detail::kLeasedReference | s.leaseStamp);
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return Live() ? _ptr : nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferenced an empty or destroyed Ref; check it first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Compares what the references read: a reference to a destroyed object equals an empty one.
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    // The object's id while the reference reads it; once it reads empty, an id no live object has.
    ObjectId Id() const {
        if (_index == 0) return {};
        if (!(_check & detail::kLeasedReference)) return {_index, _check};
        return Live() ? ObjectId{_index, detail::objectTable.slots[_index].generation} : ObjectId{_index, 0};
    }
    void Reset() { *this = Ref(); }

private:
    // As small as a pointer and an id: a callback that captures a Ref still fits a callable's inline
    // buffer, so keeping one allocates nothing.
    bool Live() const {
        if (_index == 0) return false;
        const auto& slots = detail::objectTable.slots;
        if (_index >= slots.size() || !slots[_index].object) return false;
        const detail::ObjectSlot& s = slots[_index];
        return (_check & detail::kLeasedReference) ? (detail::kLeasedReference | s.leaseStamp) == _check
                                                   : s.generation == _check;
    }

    uint32_t _index = 0;
    uint32_t _check = 0;  // the generation, or kLeasedReference and the lease stamp
    T* _ptr = nullptr;
};

static_assert(sizeof(Ref<Object>) <= sizeof(void*) + sizeof(ObjectId),
              "a Ref must stay as small as a pointer and an id");

}  // namespace horde

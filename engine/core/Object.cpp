#include "engine/core/Object.h"

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace horde {

namespace detail {
HORDE_CONSTINIT_DEFINITION ObjectTable objectTable;
HORDE_CONSTINIT_DEFINITION SubscriptionLinks subscriptionLinks;

uint32_t LinkSubscription(ObjectId subscriber, void* event, void (*drop)(void*, uint32_t),
                          uint32_t position) {
    if (!Object::IsAlive(subscriber)) return 0;
    SubscriptionLinks& t = subscriptionLinks;
    if (t.links.empty()) t.links.push_back(SubscriptionLink{});
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.links.size());
        t.links.push_back(SubscriptionLink{});
        // Every link may be let go at once: the free list grows with the links, not at an unsubscribe in
        // play.
        t.free.reserve(t.links.capacity());
    }
    ObjectSlot& slot = objectTable.slots[subscriber.index];
    t.links[index] = {event, drop, position, subscriber.index, 0, slot.subscriptions};
    if (slot.subscriptions != 0) t.links[slot.subscriptions].prev = index;
    slot.subscriptions = index;
    return index;
}

void ReserveSubscriptionLinks(size_t more) {
    SubscriptionLinks& t = subscriptionLinks;
    const size_t held = t.links.size() - t.free.size();
    t.links.reserve(held + more);
    t.free.reserve(t.links.capacity());
}

void UnlinkSubscription(uint32_t index) {
    SubscriptionLinks& t = subscriptionLinks;
    SubscriptionLink& link = t.links[index];
    if (link.prev != 0) {
        t.links[link.prev].next = link.next;
    } else {
        objectTable.slots[link.object].subscriptions = link.next;
    }
    if (link.next != 0) t.links[link.next].prev = link.prev;
    link = SubscriptionLink{};
    t.free.push_back(index);
}

namespace {
// The object is going: every event it subscribed to drops the handler. A drop may remove other handlers and
// so move links, never unlink another of this object's: take the head each time.
void DropSubscriptions(uint32_t objectIndex) {
    while (const uint32_t head = objectTable.slots[objectIndex].subscriptions) {
        const SubscriptionLink link = subscriptionLinks.links[head];
        UnlinkSubscription(head);
        link.drop(link.event, link.position);
    }
}
}  // namespace

namespace {
constexpr std::size_t kObjectClass = 16;     // bytes per size class; keeps blocks 16-byte aligned
constexpr std::size_t kObjectClasses = 128;  // blocks up to 2 KiB are pooled
constexpr std::size_t kChunkBytes = 16 * 1024;
constexpr std::size_t kMinChunkBlocks = 8;

// Never destroyed, so pooled blocks stay reachable to the leak checker at exit and objects freed during
// static destruction still have somewhere to go.
std::vector<void*>& FreeBlocks(std::size_t sizeClass) {
    static auto* lists = new std::vector<void*>[kObjectClasses];
    return lists[sizeClass];
}
std::size_t ClassOf(std::size_t size) {
    return (size + kObjectClass - 1) / kObjectClass - 1;
}
}  // namespace

void* AllocateBlock(std::size_t size) {
    const std::size_t sizeClass = ClassOf(size);
    if (size == 0 || sizeClass >= kObjectClasses) return ::operator new(size);
    const std::size_t blockBytes = (sizeClass + 1) * kObjectClass;
    std::vector<void*>& list = FreeBlocks(sizeClass);
    if (list.empty()) {
        // A chunk at a time, handed out in address order: objects created one after the other are
        // neighbours. Chunks are never returned; their blocks are.
        const std::size_t blocks = std::max(kMinChunkBlocks, kChunkBytes / blockBytes);
        auto* chunk = static_cast<unsigned char*>(::operator new(blocks* blockBytes));
        list.reserve(list.size() + blocks);
        for (std::size_t i = blocks; i-- > 0;) {
            void* block = chunk + i * blockBytes;
            ASAN_POISON_MEMORY_REGION(block, blockBytes);
            list.push_back(block);
        }
    }
    void* block = list.back();
    list.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(block, blockBytes);
    return block;
}

void FreeBlock(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t sizeClass = ClassOf(size);
    if (size == 0 || sizeClass >= kObjectClasses) {
        ::operator delete(block);
        return;
    }
    // Poisoned while free, so the address sanitizer still reports an object used after it was freed.
    ASAN_POISON_MEMORY_REGION(block, (sizeClass + 1) * kObjectClass);
    FreeBlocks(sizeClass).push_back(block);
}
void* AllocateObject(std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    return ::operator new(size);
#else
    return AllocateBlock(size);
#endif
}

void FreeObject(void* object, std::size_t size) noexcept {
#if defined(__SANITIZE_ADDRESS__) && defined(__cpp_sized_deallocation)
    ::operator delete(object, size);
#elif defined(__SANITIZE_ADDRESS__)
    (void)size;
    ::operator delete(object);
#else
    FreeBlock(object, size);
#endif
}
}  // namespace detail

Object::Object() {
    detail::ObjectTable& t = detail::objectTable;
    if (t.slots.empty()) t.slots.push_back(detail::ObjectSlot{});  // index 0 means "none"
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(detail::ObjectSlot{});
    }
    t.slots[index].object = this;
    t.slots[index].lease = 0;
    _id = {index, t.slots[index].generation};
    ++t.live;
}

void Object::Retire() {
    if (_retired) return;
    _retired = true;
    detail::ObjectTable& t = detail::objectTable;
    detail::ObjectSlot& s = t.slots[_id.index];
    s.object = nullptr;
    ++s.generation;
    s.leaseStamp = (s.leaseStamp + 1) & ~detail::kLeasedReference;
    --t.live;
    if (s.subscriptions != 0) detail::DropSubscriptions(_id.index);
}

Object::~Object() {
    Retire();
    // The slot is reused only now, so no live object ever shares an index with this one's memory.
    detail::objectTable.free.push_back(_id.index);
}

}  // namespace horde

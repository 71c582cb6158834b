#include "engine/core/Object.h"

#include <vector>

namespace horde {

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so index 0 means "none"
    std::vector<uint32_t> free;
    size_t live = 0;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}
}  // namespace

Object::Object() {
    SlotTable& t = Table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[index].object = this;
    _id = {index, t.slots[index].generation};
    ++t.live;
}

void Object::Retire() {
    if (_retired) return;
    _retired = true;
    SlotTable& t = Table();
    Slot& s = t.slots[_id.index];
    s.object = nullptr;
    ++s.generation;
    --t.live;
}

Object::~Object() {
    Retire();
    // The slot is reused only now, so no live object ever shares an index with this one's memory.
    Table().free.push_back(_id.index);
}

Object* Object::Resolve(ObjectId id) {
    const SlotTable& t = Table();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::LiveCount() {
    return Table().live;
}

}  // namespace horde

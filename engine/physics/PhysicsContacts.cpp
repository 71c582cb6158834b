// The touching pairs of a step: Bullet's narrow phase on the broadphase pairs, the diff with the last step
// and the messages, delivered so that handlers may switch colliders off, destroy them or create new ones.

#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace horde {

using namespace physics_detail;

void PhysicsWorld::Impl::CompactPairs() {
    std::erase_if(_pairs, [](const PairRecord& r) { return !r.alive; });
}

PairRecord PhysicsWorld::Impl::MakeRecord(Proxy& p0, Proxy& p1, PairKind kind, Contact contact) {
    PairRecord r;
    r.kind = kind;
    if (p0.sequence < p1.sequence) {
        r.seqA = p0.sequence;
        r.seqB = p1.sequence;
        r.a = p0.owner;
        r.b = p1.owner;
    } else {
        r.seqA = p1.sequence;
        r.seqB = p0.sequence;
        r.a = p1.owner;
        r.b = p0.owner;
        contact.normal = -contact.normal;
        std::swap(contact.velocityA, contact.velocityB);
    }
    if (kind == PairKind::Collision) {
        r.contact = static_cast<int32_t>(_contacts.size());
        _contacts.push_back(contact);
    }
    return r;
}

// Runs Bullet's narrow phase on one broadphase pair from scratch (the manifold is emptied first, so old
// points cannot keep a pair touching). The contact is seen from the pair's first object.
bool PhysicsWorld::Impl::Touch(btBroadphasePair& pair, Contact& contact) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
    if (!pair.m_algorithm)
        pair.m_algorithm = _dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return false;
    _manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(_manifolds);
    for (int i = 0; i < _manifolds.size(); ++i) _manifolds[i]->clearManifold();
    btManifoldResult result(&w0, &w1);
    pair.m_algorithm->processCollision(&w0, &w1, _world.getDispatchInfo(), &result);
    _manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(_manifolds);
    float deepest = 0;
    bool touching = false;
    for (int i = 0; i < _manifolds.size(); ++i) {
        btPersistentManifold* m = _manifolds[i];
        bool flipped = m->getBody0() != o0;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& cp = m->getContactPoint(k);
            float distance = cp.getDistance();
            if (distance > 0 || (touching && distance >= deepest)) continue;
            touching = true;
            deepest = distance;
            // Bullet's normal sits on body B and points at body A of the manifold.
            Vec3 n = FromBt(cp.m_normalWorldOnB);
            contact.normal = flipped ? -n : n;
            contact.point = 0.5f * (FromBt(cp.getPositionWorldOnA()) + FromBt(cp.getPositionWorldOnB()));
            contact.depth = -distance;
        }
    }
    return touching;
}

namespace {
// Two balls meet when their centres are no farther apart than the sum of their radii; tested on our own
// poses, as Bullet would, because its narrow phase per pair was most of a crowd's step. The contact is seen
// from p0 (the normal points from p1 towards it), the point halfway between the two surfaces.
bool TouchBalls(const Proxy& p0, const Proxy& p1, Contact& contact) {
    const float r0 = std::max(p0.dims.extents.x, kMinExtent);
    const float r1 = std::max(p1.dims.extents.x, kMinExtent);
    const Vec3 d = p0.position - p1.position;
    const float distance = glm::length(d);
    if (distance - (r0 + r1) > 0) return false;
    const Vec3 n = distance > 1e-6f ? d / distance : Vec3(1, 0, 0);
    contact.normal = n;
    contact.depth = (r0 + r1) - distance;
    contact.point = 0.5f * ((p0.position - n * r0) + (p1.position + n * r1));
    return true;
}

// The same answer for a trigger pair, which needs no contact.
bool BallsMeet(const Proxy& p0, const Proxy& p1) {
    const float r0 = std::max(p0.dims.extents.x, kMinExtent);
    const float r1 = std::max(p1.dims.extents.x, kMinExtent);
    return !(glm::length(p0.position - p1.position) - (r0 + r1) > 0);
}

// A ball and a capsule meet when the ball's centre is no farther from the capsule's inner segment than the
// sum of the radii: the same exact test on our own poses, for the sensors of a crowd against its bodies (the
// commonest pair of a busy level), which Bullet's general convex test made several times dearer. The contact
// is seen from p0 as above, whichever of the two is the ball.
bool TouchBallCapsule(const Proxy& p0, const Proxy& p1, Contact& contact) {
    const bool ballFirst = p0.dims.kind == Collider::Shape::Kind::Sphere;
    const Proxy& ball = ballFirst ? p0 : p1;
    const Proxy& capsule = ballFirst ? p1 : p0;
    const float rb = std::max(ball.dims.extents.x, kMinExtent);
    const float rc = std::max(capsule.dims.extents.x, kMinExtent);
    Vec3 axis(0);
    axis[capsule.dims.axis] = 1;
    const Vec3 half = capsule.rotation * axis * std::max(capsule.dims.extents.y, 0.0f);
    // The point of the segment from capsule.position - half to capsule.position + half nearest the ball.
    const float halfLength2 = glm::dot(half, half);
    float t = 0;
    if (halfLength2 > 0)
        t = std::clamp(glm::dot(ball.position - capsule.position, half) / halfLength2, -1.0f, 1.0f);
    const Vec3 nearest = capsule.position + half * t;
    const Vec3 d = ball.position - nearest;  // from the capsule toward the ball
    const float distance = glm::length(d);
    if (distance - (rb + rc) > 0) return false;
    const Vec3 n = distance > 1e-6f ? d / distance : Vec3(1, 0, 0);
    contact.normal = ballFirst ? n : -n;
    contact.depth = (rb + rc) - distance;
    contact.point = 0.5f * ((ball.position - n * rb) + (nearest + n * rc));
    return true;
}

// A ball and a box meet when the ball's centre is no farther than its radius from the box (its nearest point
// in the box's frame): bullets and the horde's anchors against the ground. A centre inside the box is pushed
// out through the nearest face. The contact is seen from p0 as above.
bool TouchBallBox(const Proxy& p0, const Proxy& p1, Contact& contact) {
    const bool ballFirst = p0.dims.kind == Collider::Shape::Kind::Sphere;
    const Proxy& ball = ballFirst ? p0 : p1;
    const Proxy& box = ballFirst ? p1 : p0;
    const float r = std::max(ball.dims.extents.x, kMinExtent);
    const Vec3 h = glm::max(box.dims.extents, Vec3(kMinExtent));
    const Vec3 local = glm::conjugate(box.rotation) * (ball.position - box.position);
    const Vec3 nearest = glm::clamp(local, -h, h);
    const Vec3 outward = local - nearest;
    const float distance = glm::length(outward);
    Vec3 normalLocal(0);
    Vec3 surfaceLocal = nearest;
    float depth = 0;
    if (distance > 1e-6f) {
        if (distance > r) return false;
        normalLocal = outward / distance;
        depth = r - distance;
    } else {
        int axis = 0;
        float least = h.x - std::abs(local.x);
        for (int i = 1; i < 3; ++i) {
            const float gap = h[i] - std::abs(local[i]);
            if (gap < least) {
                least = gap;
                axis = i;
            }
        }
        normalLocal[axis] = local[axis] < 0 ? -1.0f : 1.0f;
        surfaceLocal[axis] = normalLocal[axis] * h[axis];
        depth = r + least;
    }
    const Vec3 n = box.rotation * normalLocal;  // from the box toward the ball
    const Vec3 surface = box.position + box.rotation * surfaceLocal;
    contact.normal = ballFirst ? n : -n;
    contact.depth = depth;
    contact.point = 0.5f * ((ball.position - n * r) + surface);
    return true;
}

// The inner segment of a capsule as Bullet holds it (its radius is Bullet's margin around the segment).
struct Segment {
    Vec3 a{0};
    Vec3 b{0};
};
Segment InnerSegment(const Proxy& p) {
    const auto& shape = *static_cast<const btCapsuleShape*>(p.shape);
    Vec3 axis(0);
    axis[shape.getUpAxis()] = shape.getHalfHeight();
    const Vec3 half = p.rotation * axis;
    return {p.position - half, p.position + half};
}

// The squared distance between two segments (the closest points of each, clamped to their ends).
float SegmentsDistance2(const Segment& s0, const Segment& s1) {
    const Vec3 d0 = s0.b - s0.a;
    const Vec3 d1 = s1.b - s1.a;
    const Vec3 r = s0.a - s1.a;
    const float a = glm::dot(d0, d0);
    const float e = glm::dot(d1, d1);
    const float f = glm::dot(d1, r);
    float t0 = 0;
    float t1 = 0;
    if (a <= 1e-12f && e <= 1e-12f) {
        // both points
    } else if (a <= 1e-12f) {
        t1 = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d0, r);
        if (e <= 1e-12f) {
            t0 = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d0, d1);
            const float denominator = a * e - b * b;
            t0 = denominator > 0 ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t1 = (b * t0 + f) / e;
            if (t1 < 0) {
                t1 = 0;
                t0 = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t1 > 1) {
                t1 = 1;
                t0 = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vec3 gap = (s0.a + d0 * t0) - (s1.a + d1 * t1);
    return glm::dot(gap, gap);
}

// The squared distance from a segment (in the box's frame) to a box of half size `half` about the origin.
// The distance from a point on the segment to the box is convex along it and, between the places where the
// segment crosses a face's plane, the sum of squares of the coordinates outside: a parabola, whose least
// value in each such piece is found exactly.
float SegmentBoxDistance2(const Vec3& a, const Vec3& d, const Vec3& half) {
    auto at = [&](float t) {
        const Vec3 p = a + d * t;
        const Vec3 outside = p - glm::clamp(p, -half, half);
        return glm::dot(outside, outside);
    };
    float cuts[8];
    int count = 0;
    cuts[count++] = 0;
    cuts[count++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (float side : {-half[i], half[i]}) {
            const float t = (side - a[i]) / d[i];
            if (t > 0 && t < 1) cuts[count++] = t;
        }
    }
    std::sort(cuts, cuts + count);
    float best = std::min(at(0), at(1));
    for (int k = 0; k + 1 < count; ++k) {
        const float t0 = cuts[k];
        const float t1 = cuts[k + 1];
        if (!(t1 > t0)) continue;
        const Vec3 middle = a + d * (0.5f * (t0 + t1));
        float quadratic = 0;
        float linear = 0;
        for (int i = 0; i < 3; ++i) {
            if (middle[i] > half[i]) {
                quadratic += d[i] * d[i];
                linear += d[i] * (a[i] - half[i]);
            } else if (middle[i] < -half[i]) {
                quadratic += d[i] * d[i];
                linear += d[i] * (a[i] + half[i]);
            }
        }
        if (quadratic <= 0) continue;  // inside, or level along the piece: its ends are already counted
        best = std::min(best, at(std::clamp(-linear / quadratic, t0, t1)));
    }
    return best;
}

// Whether two capsules, or a capsule and a box, meet, for trigger pairs (which need nothing but the answer):
// the same shapes Bullet's convex test sees (a box is its inner box grown by Bullet's margin, rounded at the
// edges; a capsule its segment grown by its radius), measured in closed form, because the general test was
// most of a crowd's step once its sensors met balls and capsules cheaply.
bool CapsulesMeet(const Proxy& p0, const Proxy& p1) {
    const float reach = static_cast<const btCapsuleShape*>(p0.shape)->getRadius() +
                        static_cast<const btCapsuleShape*>(p1.shape)->getRadius();
    return SegmentsDistance2(InnerSegment(p0), InnerSegment(p1)) <= reach * reach;
}

bool CapsuleMeetsBox(const Proxy& capsule, const Proxy& box) {
    const auto& boxShape = *static_cast<const btBoxShape*>(box.shape);
    const auto& capsuleShape = *static_cast<const btCapsuleShape*>(capsule.shape);
    const Segment s = InnerSegment(capsule);
    const Quat inverse = glm::conjugate(box.rotation);
    const Vec3 a = inverse * (s.a - box.position);
    const Vec3 d = inverse * (s.b - s.a);
    const float reach = capsuleShape.getRadius() + boxShape.getMargin();
    return SegmentBoxDistance2(a, d, FromBt(boxShape.getHalfExtentsWithoutMargin())) <= reach * reach;
}

bool IsBallAndBox(const Proxy& p0, const Proxy& p1) {
    using Kind = Collider::Shape::Kind;
    return (p0.dims.kind == Kind::Sphere && p1.dims.kind == Kind::Box) ||
           (p0.dims.kind == Kind::Box && p1.dims.kind == Kind::Sphere);
}

bool IsBallAndCapsule(const Proxy& p0, const Proxy& p1) {
    using Kind = Collider::Shape::Kind;
    return (p0.dims.kind == Kind::Sphere && p1.dims.kind == Kind::Capsule) ||
           (p0.dims.kind == Kind::Capsule && p1.dims.kind == Kind::Sphere);
}
}  // namespace

void PhysicsWorld::Impl::FindContacts() {
    _found.clear();
    btBroadphasePairArray& pairs = _world.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& pair = pairs[i];
        // Paired by their padded boxes, most pairs are apart; their own boxes, beside the pair's links, say
        // so before anything reads the colliders.
        const btBroadphaseProxy& b0 = *pair.m_pProxy0;
        const btBroadphaseProxy& b1 = *pair.m_pProxy1;
        if (b0.m_aabbMin.x() > b1.m_aabbMax.x() || b1.m_aabbMin.x() > b0.m_aabbMax.x() ||
            b0.m_aabbMin.z() > b1.m_aabbMax.z() || b1.m_aabbMin.z() > b0.m_aabbMax.z() ||
            b0.m_aabbMin.y() > b1.m_aabbMax.y() || b1.m_aabbMin.y() > b0.m_aabbMax.y())
            continue;
        Proxy& p0 = ProxyOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
        Proxy& p1 = ProxyOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
        PairKind kind = Relation(p0, p1);
        if (kind == PairKind::None) continue;
        // The broadphase boxes are padded and catch diagonal neighbours; most of those are too far apart for
        // their bounding balls to meet, and Bullet never needs to look at them.
        float reach = p0.boundRadius + p1.boundRadius;
        if (glm::dot(p0.position - p1.position, p0.position - p1.position) > reach * reach) continue;
        Contact contact;
        const bool balls =
            p0.dims.kind == Collider::Shape::Kind::Sphere && p1.dims.kind == Collider::Shape::Kind::Sphere;
        using Kind = Collider::Shape::Kind;
        const Kind k0 = p0.dims.kind;
        const Kind k1 = p1.dims.kind;
        const bool trigger = kind == PairKind::Trigger;
        const bool touching = balls && trigger           ? BallsMeet(p0, p1)
                              : balls                    ? TouchBalls(p0, p1, contact)
                              : IsBallAndCapsule(p0, p1) ? TouchBallCapsule(p0, p1, contact)
                              : IsBallAndBox(p0, p1)     ? TouchBallBox(p0, p1, contact)
                              : trigger && k0 == Kind::Capsule && k1 == Kind::Capsule ? CapsulesMeet(p0, p1)
                              : trigger && k0 == Kind::Capsule && k1 == Kind::Box ? CapsuleMeetsBox(p0, p1)
                              : trigger && k0 == Kind::Box && k1 == Kind::Capsule ? CapsuleMeetsBox(p1, p0)
                                                                                  : Touch(pair, contact);
        if (!touching) continue;
        // Only a collision's message carries the contact; a trigger pair keeps none.
        if (!trigger) {
            contact.velocityA = p0.body ? p0.body->_velocity : Vec3(0);
            contact.velocityB = p1.body ? p1.body->_velocity : Vec3(0);
        }
        _found.push_back(MakeRecord(p0, p1, kind, contact));
    }
    _found.insert(_found.end(), _swept.begin(), _swept.end());
    std::sort(_found.begin(), _found.end());
    // A pair both swept and still touching at the end keeps the swept first contact for its message and the
    // end penetration for the push.
    size_t out = 0;
    for (size_t i = 0; i < _found.size(); ++i) {
        if (out > 0 && _found[out - 1].SameKey(_found[i])) {
            PairRecord& kept = _found[out - 1];
            const PairRecord& other = _found[i];
            if (kept.contact >= 0 && other.contact >= 0) {
                Contact& k = _contacts[static_cast<size_t>(kept.contact)];
                const Contact& o = _contacts[static_cast<size_t>(other.contact)];
                float depth = std::max(k.depth, o.depth);
                if (o.swept && !k.swept) k = o;
                k.depth = depth;
            }
            continue;
        }
        if (out != i) _found[out] = _found[i];
        ++out;
    }
    _found.resize(out);
}

void PhysicsWorld::Impl::BuildEvents() {
    _events.clear();
    size_t i = 0, j = 0;
    while (i < _pairs.size() || j < _found.size()) {
        bool takeOld = j == _found.size() || (i < _pairs.size() && _pairs[i] < _found[j]);
        bool takeNew = i == _pairs.size() || (j < _found.size() && _found[j] < _pairs[i]);
        if (takeOld) {
            _events.push_back(_pairs[i++]);
            _events.back().state = PairState::Exit;
        } else if (takeNew) {
            _events.push_back(_found[j++]);
            _events.back().state = PairState::Enter;
        } else if (_pairs[i].kind == _found[j].kind) {
            PairRecord r = _found[j++];
            r.state = PairState::Stay;
            r.enteredA = _pairs[i].enteredA;
            r.enteredB = _pairs[i].enteredB;
            ++i;
            _events.push_back(r);
        } else {
            // isTrigger changed while touching: the old kind of contact ends, the new one begins.
            _events.push_back(_pairs[i++]);
            _events.back().state = PairState::Exit;
            _events.push_back(_found[j++]);
            _events.back().state = PairState::Enter;
        }
    }
}

void PhysicsWorld::Impl::DeliverExit(const EndedPair& e) {
    const PairRecord& r = e.record;
    if (r.kind != PairKind::Trigger) return;
    auto bothAlive = [&] { return Object::IsAlive(e.a) && Object::IsAlive(e.b); };
    for (bool sideA : {true, false}) {
        if (!(sideA ? r.enteredA : r.enteredB) || !bothAlive()) continue;
        Collider& self = sideA ? *r.a : *r.b;
        Collider& other = sideA ? *r.b : *r.a;
        if (_entering.active && _entering.sideA == sideA && _events[_entering.event].SameKey(r)) {
            // Ended while its enter was going round this side: only those that heard of it hear it leave.
            for (ObjectId id : _entering.receivers) {
                auto* c = static_cast<Component*>(Object::Resolve(id));
                if (c && c->isActiveAndEnabled() && bothAlive()) c->OnTriggerExit(other);
            }
            continue;
        }
        self.gameObject().SendTriggerExit(other);
    }
}

void PhysicsWorld::Impl::EndPairsOf(Collider& c, bool sendExits) {
    // End its pairs before telling anyone, so that a handler that looks at the world (or ends more pairs)
    // sees it gone. The exits go out from a stack of copies: a handler may end more pairs meanwhile.
    std::vector<PairRecord>& list = _delivering ? _events : _pairs;
    const size_t first = _ended.size();
    for (PairRecord& r : list) {
        if (!r.alive || !r.Involves(c)) continue;
        r.alive = false;
        if (sendExits && r.kind == PairKind::Trigger && (r.enteredA || r.enteredB))
            _ended.push_back({r, r.a->Id(), r.b->Id()});
    }
    for (size_t i = first; i < _ended.size(); ++i) {
        EndedPair e = _ended[i];
        DeliverExit(e);
    }
    _ended.resize(first);
}

template <class F>
void PhysicsWorld::Impl::SendEach(Collider& self, size_t event, uint8_t messages, F&& send) {
    GameObject& object = self.gameObject();
    if (!object.MayHandle(messages)) return;
    const ObjectId id = object.Id();
    const auto& list = object.components();
    for (size_t k = 0; k < list.size(); ++k) {
        Component* c = list[k].get();
        if (!c->Handles(messages) || !c->isActiveAndEnabled()) continue;
        send(*c);
        if (!Object::IsAlive(id) || !_events[event].alive) return;
    }
}

void PhysicsWorld::Impl::SendTriggerEnter(size_t event, bool sideA) {
    Collider& self = sideA ? *_events[event].a : *_events[event].b;
    Collider& other = sideA ? *_events[event].b : *_events[event].a;
    (sideA ? _events[event].enteredA : _events[event].enteredB) = true;
    _entering.active = true;
    _entering.event = event;
    _entering.sideA = sideA;
    _entering.receivers.clear();
    // Those that handle only the exit are offered the enter too, so that an exit while it goes round reaches
    // them as it reaches every component that was there for the enter.
    SendEach(self, event, kHookTriggerEnter | kHookTriggerExit, [&](Component& c) {
        _entering.receivers.push_back(c.Id());
        if (c.Handles(kHookTriggerEnter)) c.OnTriggerEnter(other);
    });
    _entering.active = false;
}

// Handlers may disable, destroy or create colliders: the list does not grow during delivery (new colliders
// wait for the next step), entries that end are marked dead, and each side is checked again before it is
// called.
void PhysicsWorld::Impl::Deliver() {
    _delivering = true;
    for (PairState pass : {PairState::Exit, PairState::Enter, PairState::Stay}) {
        for (size_t i = 0; i < _events.size(); ++i) {
            if (!_events[i].alive || _events[i].state != pass) continue;
            Collider* a = _events[i].a;
            Collider* b = _events[i].b;
            if (pass == PairState::Exit) {
                _events[i].alive = false;
                DeliverExit({_events[i], a->Id(), b->Id()});
                continue;
            }
            if (_events[i].kind == PairKind::Trigger) {
                if (pass == PairState::Enter) {
                    SendTriggerEnter(i, true);
                    if (!_events[i].alive) continue;
                    SendTriggerEnter(i, false);
                } else {
                    SendEach(*a, i, kHookTriggerStay, [b](Component& c) { c.OnTriggerStay(*b); });
                    if (!_events[i].alive) continue;
                    SendEach(*b, i, kHookTriggerStay, [a](Component& c) { c.OnTriggerStay(*a); });
                }
            } else if (pass == PairState::Enter) {
                Contact c = _contacts[static_cast<size_t>(_events[i].contact)];
                Collision toA{b, b->_attached, c.point, c.normal, c.velocityB - c.velocityA};
                SendEach(*a, i, kHookCollisionEnter, [&toA](Component& k) { k.OnCollisionEnter(toA); });
                if (!_events[i].alive) continue;
                Collision toB{a, a->_attached, c.point, -c.normal, c.velocityA - c.velocityB};
                SendEach(*b, i, kHookCollisionEnter, [&toB](Component& k) { k.OnCollisionEnter(toB); });
            }
        }
    }
    _delivering = false;
    std::erase_if(_events, [](const PairRecord& r) { return !r.alive || r.state == PairState::Exit; });
    _pairs.swap(_events);
    _events.clear();
}

}  // namespace horde

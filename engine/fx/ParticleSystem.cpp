/*
 * Keeps track of how many particles are alive and when each was born, on a clock of its own that
 * runs with the simulation speed. _births is a ring with the oldest particle at _head and _count
 * alive after it. Play and Stop switch emission, Emit adds particles directly, and Update moves
 * the clock, drops the expired ones and then spawns by burst and rate.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace horde {
namespace {

template <class F>
void VisitDescendants(const GameObject& object, F& f) {
    for (const auto& child : object.children()) {
        for (const auto& component : child->components())
            if (auto* system = detail::CastComponent<ParticleSystem>(component.get())) f(*system);
        VisitDescendants(*child, f);
    }
}

}  // namespace

template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, F&& f) {
    f(*this);
    if (withChildren) VisitDescendants(gameObject(), f);
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& s) {
        ++s._calls.play;
        s.Reserve();
        // After Stop, or once a cycle without loop has finished emitting, the cycle starts afresh
        // and particles still alive are kept.
        if (s._playing && s._emitting) return;  // already running: carries on
        s._playing = true;
        s._emitting = true;
        s._cycleTime = 0;
        s._emitDebt = 0;
        s._burstDone = false;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEachSystem(withChildren, [clear](ParticleSystem& s) {
        ++s._calls.stop;
        s._playing = false;
        s._emitting = false;
        if (clear) {
            s._head = 0;
            s._count = 0;
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& s) {
        ++s._calls.clear;
        s._head = 0;
        s._count = 0;
    });
}

void ParticleSystem::Emit(int count) {
    ++_calls.emit;
    if (count <= 0) return;
    // Counts what was asked for, even if Spawn finds no room for it.
    _calls.emitted += count;
    Reserve();
    Spawn(count);
}

void ParticleSystem::Awake() {
    // The particle slots are made with the object, not by its first Play in the middle of a level.
    Reserve();
}

void ParticleSystem::OnEnable() {
    if (_main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    _playing = false;
    _emitting = false;
    _head = 0;
    _count = 0;
}

void ParticleSystem::Reserve() {
    const size_t capacity = static_cast<size_t>(std::max(0, _main.maxParticles));
    if (_births.size() == capacity) return;
    // The limit changed: the particles alive keep living, as if born now.
    _births.assign(capacity, _clock);
    _head = 0;
    _count = std::min(_count, capacity);
}

void ParticleSystem::Spawn(long count) {
    const size_t capacity = _births.size();
    // At the limit, new particles are not made (the old ones are not pushed out).
    for (long i = 0; i < count && _count < capacity; ++i) {
        // With 4 slots, _head 3 and 2 alive, slots 3 and 0 are taken and the new one goes to (3 +
        // 2) % 4 = 1. Zero capacity never enters the loop, so there is no division by zero.
        _births[(_head + _count) % capacity] = _clock;
        ++_count;
    }
}

void ParticleSystem::Age() {
    const double lifetime = std::max(0.0f, _main.startLifetime);
    // Births are stored in time order and share one lifetime, so the search can stop at the first
    // particle still young enough.
    while (_count > 0 && _clock - _births[_head] >= lifetime - 1e-9) {
        _head = (_head + 1) % _births.size();
        --_count;
    }
}

int ParticleSystem::ParticleSlot(int index) const {
    return static_cast<int>((_head + static_cast<size_t>(index)) % std::max<size_t>(_births.size(), 1));
}

double ParticleSystem::ParticleBirth(int index) const {
    return _births.empty() ? _clock : _births[static_cast<size_t>(ParticleSlot(index))];
}

float ParticleSystem::ParticleAge(int index) const {
    return static_cast<float>(_clock - ParticleBirth(index));
}

void ParticleSystem::Update() {
    const double dt = static_cast<double>(Time::deltaTime()) * _main.simulationSpeed;
    if (!(dt > 0)) return;
    _clock += dt;
    // Runs before spawning, so slots freed in this step can be used again, and also after Stop, so
    // remaining particles still die.
    Age();
    if (_emitting) {
        _cycleTime += dt;
        if (_emission.enabled) {
            if (_emission.burstCount > 0 && !_burstDone &&
                _cycleTime >= static_cast<double>(_emission.burstTime)) {
                _burstDone = true;
                Spawn(_emission.burstCount);
            }
            // Fractions carry over: a rate of 25 with steps of 0.1 gives 2.5, spawns 2 and keeps
            // 0.5; the next step reaches 3 and spawns 3.
            _emitDebt += std::max(0.0f, _emission.rateOverTime) * dt;
            const double whole = std::floor(_emitDebt);
            _emitDebt -= whole;
            Spawn(static_cast<long>(whole));
        }
        const double duration = _main.duration;
        if (duration > 0 && _cycleTime >= duration - 1e-9) {
            if (_main.loop) {
                // The overshoot is kept: a cycle of 1 that reached 1.05 goes on from 0.05.
                _cycleTime = std::max(0.0, _cycleTime - duration);
                _burstDone = false;
            } else {
                _cycleTime = duration;
                _emitting = false;
            }
        }
    }
    // A finished system counts as playing until its last particle has died.
    if (_playing && !_emitting && _count == 0) _playing = false;
}

}  // namespace horde

#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace horde {

// A particle effect, simulated cheaply: only how many particles are alive, from the emission settings and one
// lifetime for all. It records what it was asked to do, for headless tests; the renderer reads the count and
// colour. Particles are kept in a buffer of main().maxParticles birth times, allocated when the system wakes
// (and again if the limit changes), so neither the first Play nor a playing system allocates.
//
// Play starts (or restarts the emission of) the system; Stop stops emitting, and with clear also removes the
// particles alive; Clear removes them without stopping. withChildren applies the same call to the particle
// systems of every descendant object (active or not). A system plays on its own when enabled only with
// main().playOnAwake (off by default, so code-made effects wait for Play). Disabling it (or deactivating its
// object) stops it and removes its particles.
class ParticleSystem : public Component {
    HORDE_COMPONENT(ParticleSystem)
public:
    struct MainModule {
        float duration = 5;  // seconds of one emission cycle
        bool loop = true;
        float startLifetime = 1;  // seconds every particle lives
        float startSpeed = 5;     // world units per second (for the renderer)
        float startSize = 1;      // world units
        Color startColor = Color::White();
        int maxParticles = 1000;
        bool playOnAwake = false;
        float simulationSpeed = 1;
        // For the renderer: the colour a particle fades to by the end of its life (clear: the start colour
        // fading out), its size then as a multiple of the start size, and how much gravity pulls it.
        Color endColor = Color::Clear();
        float endSize = 1;
        float gravityModifier = 0;
        // For the renderer: particles that add their light to what is behind them (fire, sparks), and ones
        // drawn over the screen interface (a celebration in front of a result window's dimmer).
        bool additive = false;
        bool overInterface = false;
    };
    // Where particles fly (for the renderer): every way (Sphere), the upper half (Hemisphere) or within
    // `angle` degrees of the object's up (Cone); they start up to `radius` world units out.
    enum class Shape { Sphere, Hemisphere, Cone };
    struct ShapeModule {
        Shape shape = Shape::Cone;
        float angle = 25;
        float radius = 0;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;  // particles per second
        int burstCount = 0;       // particles emitted at once at burstTime of every cycle
        float burstTime = 0;      // seconds into the cycle
    };
    // Calls made on this system (directly or through a parent's withChildren).
    struct Calls {
        int play = 0;
        int stop = 0;
        int clear = 0;
        int emit = 0;
        long emitted = 0;  // particles asked for by Emit
    };

    MainModule& main() { return _main; }
    const MainModule& main() const { return _main; }
    ShapeModule& shape() { return _shape; }
    const ShapeModule& shape() const { return _shape; }
    EmissionModule& emission() { return _emission; }
    const EmissionModule& emission() const { return _emission; }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits `count` particles at once, playing or not.
    void Emit(int count);

    // Playing: from Play until Stop, or for a non-looping system until its cycle ended and its particles
    // died.
    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _emitting; }
    // Not playing and no particle alive.
    bool isStopped() const { return !_playing && _count == 0; }
    // Playing or with particles alive.
    bool IsAlive() const { return _playing || _count > 0; }
    int particleCount() const { return static_cast<int>(_count); }
    // Seconds into the current emission cycle.
    float time() const { return static_cast<float>(_cycleTime); }
    const Calls& calls() const { return _calls; }

    // For the renderer, the index-th living particle (0 the oldest, index < particleCount()): seconds since
    // it was born, its birth on the system's clock, and the buffer slot it keeps for its whole life (with the
    // birth, what tells particles apart).
    float ParticleAge(int index) const;
    double ParticleBirth(int index) const;
    int ParticleSlot(int index) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    template <class F>
    void ForEachSystem(bool withChildren, F&& f);
    void Spawn(long count);
    void Reserve();
    void Age();

    MainModule _main;
    ShapeModule _shape;
    EmissionModule _emission;
    Calls _calls;
    bool _playing = false;
    bool _emitting = false;
    double _clock = 0;            // seconds simulated since the system was made
    double _cycleTime = 0;        // seconds into the emission cycle
    double _emitDebt = 0;         // fractional particles owed by the rate
    bool _burstDone = false;      // this cycle's burst has been emitted
    std::vector<double> _births;  // ring buffer of birth times (_clock)
    size_t _head = 0;
    size_t _count = 0;
};

}  // namespace horde

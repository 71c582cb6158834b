#pragma once

#include <memory>
#include <string>

namespace horde {

class Mixer;

// The sound card (SDL audio): the game mixes on its own thread, once a frame, into a queue the device drains
// on SDL's. A device that plays in real time never holds the game up: when the game falls behind it plays
// silence, when it runs ahead the excess is dropped. A recording (SDL's "disk" driver) instead follows game
// time exactly, waiting for the game and holding it when it runs ahead, so the file matches the frames.
class AudioDevice {
public:
    // nullptr (and why in `whyNot`) when no device opens: no sound server, no card.
    static std::unique_ptr<AudioDevice> TryOpen(int sampleRate, std::string* whyNot);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The sound of the next `seconds` of game time, from `mixer`, to the device.
    void Pump(Mixer& mixer, double seconds);
    bool followsGame() const;

    struct Impl;

private:
    AudioDevice();
    std::unique_ptr<Impl> _impl;
};

}  // namespace horde

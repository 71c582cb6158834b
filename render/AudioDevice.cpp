#include "render/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "engine/audio/Mixer.h"

namespace horde {

namespace {
// Samples the device asks for at a time, and how much a real-time device keeps queued: enough to ride out a
// slow frame, little enough that a sound follows its event within a few frames.
constexpr int kDeviceSamples = 1024;
constexpr size_t kLowWater = 2048;
constexpr size_t kHighWater = 6144;
// A recording waits at most this long for the game (or for room) before it goes on without it, so that a
// stuck game or device never hangs the other.
constexpr auto kFollowTimeout = std::chrono::seconds(10);
constexpr auto kClosingPause = std::chrono::milliseconds(200);
}  // namespace

struct AudioDevice::Impl {
    SDL_AudioDeviceID device = 0;
    int rate = 0;
    bool follow = false;
    double owed = 0;  // fractions of a sample carried from frame to frame

    std::mutex lock;
    std::condition_variable changed;
    std::vector<int16_t> ring;  // guarded by `lock`
    size_t head = 0, count = 0;
    bool closing = false;

    std::vector<float> mixed;  // main thread only

    // A recording's file, and how many samples our callback handed SDL: the rest of the file is the
    // silence SDL's thread writes while the device is still paused, before the first callback.
    std::string recording;
    size_t supplied = 0;  // guarded by `lock`

    static void Callback(void* user, Uint8* stream, int bytes) {
        static_cast<Impl*>(user)->Fill(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 2);
    }

    void Fill(int16_t* out, size_t need) {
        std::unique_lock<std::mutex> hold(lock);
        supplied += need;
        if (closing && follow) {
            // SDL's thread goes round once more between our last samples and its own shutdown, writing a
            // buffer each time; without a pause a recording would gain silence for as long as that takes.
            changed.wait_for(hold, kClosingPause);
        }
        size_t done = 0;
        while (done < need) {
            if (count == 0) {
                if (!follow || closing) break;
                // The queue ran dry: whoever waits for that (the game's last frame going out) may go on.
                changed.notify_all();
                if (!changed.wait_for(hold, kFollowTimeout, [&] { return count > 0 || closing; })) break;
                continue;
            }
            const size_t run = std::min({need - done, count, ring.size() - head});
            std::memcpy(out + done, ring.data() + head, run * sizeof(int16_t));
            head = (head + run) % ring.size();
            count -= run;
            done += run;
        }
        std::fill(out + done, out + need, int16_t{0});
        hold.unlock();
        changed.notify_all();
    }

    // Main thread: queues `samples`, as many as the device's real-time budget allows (all of them, waiting
    // for room, when following the game).
    void Push(const float* samples, size_t n) {
        std::unique_lock<std::mutex> hold(lock);
        for (size_t i = 0; i < n;) {
            const size_t room = std::min(ring.size() - count,
                                         follow ? ring.size() : kHighWater - std::min(kHighWater, count));
            if (room == 0) {
                if (!follow) break;
                if (!changed.wait_for(hold, kFollowTimeout, [&] { return count < ring.size() || closing; }) ||
                    closing)
                    break;
                continue;
            }
            const size_t run = std::min(room, n - i);
            for (size_t k = 0; k < run; ++k) {
                const float v = std::clamp(samples[i + k], -1.0f, 1.0f);
                ring[(head + count + k) % ring.size()] = static_cast<int16_t>(std::lround(v * 32767.0f));
            }
            count += run;
            i += run;
        }
        hold.unlock();
        changed.notify_all();
    }

    // SDL's thread starts with the device paused and, with no delay set, writes silent buffers for as long
    // as opening takes to return; on a loaded machine that is many buffers, and the recording would lag
    // the game by them. Only a silent lead is cut, so a file SDL wrote otherwise is left as it is.
    void CutPausedLead() const {
        namespace fs = std::filesystem;
        std::error_code error;
        const auto size = fs::file_size(recording, error);
        const size_t kept = supplied * sizeof(int16_t);
        if (error || size <= kept) return;
        std::vector<char> bytes;
        {
            std::ifstream in(recording, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (bytes.size() != size) return;
        const size_t lead = bytes.size() - kept;
        if (std::any_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(lead),
                        [](char b) { return b != 0; }))
            return;
        std::ofstream out(recording, std::ios::binary | std::ios::trunc);
        out.write(bytes.data() + lead, static_cast<std::streamsize>(kept));
    }

    size_t Queued() {
        std::lock_guard<std::mutex> hold(lock);
        return count;
    }
};

AudioDevice::AudioDevice() : _impl(std::make_unique<Impl>()) {}

std::unique_ptr<AudioDevice> AudioDevice::TryOpen(int sampleRate, std::string* whyNot) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (whyNot) *whyNot = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    auto device = std::unique_ptr<AudioDevice>(new AudioDevice());
    Impl& d = *device->_impl;
    d.rate = sampleRate;
    const char* driver = SDL_GetCurrentAudioDriver();
    d.follow = driver && std::strcmp(driver, "disk") == 0;
    if (d.follow) {
        // Where SDL's disk driver writes when no device is named.
        const char* file = SDL_getenv("SDL_DISKAUDIOFILE");
        d.recording = file && *file ? file : "sdlaudio.raw";
    }
    d.ring.assign(static_cast<size_t>(sampleRate) * 2, 0);
    d.mixed.reserve(static_cast<size_t>(sampleRate) / 10);
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceSamples;
    want.callback = &Impl::Callback;
    want.userdata = &d;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the card wants, so a recording is always this format.
    d.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d.device == 0) {
        if (whyNot) *whyNot = std::string("no sound: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(d.device, 0);
    return device;
}

AudioDevice::~AudioDevice() {
    Impl& d = *_impl;
    if (d.device == 0) return;
    if (d.follow) {
        // A recording keeps the game's last frames: wait until the device has taken them.
        std::unique_lock<std::mutex> hold(d.lock);
        d.changed.wait_for(hold, kFollowTimeout, [&] { return d.count == 0; });
    }
    {
        std::lock_guard<std::mutex> hold(d.lock);
        d.closing = true;
    }
    d.changed.notify_all();
    SDL_CloseAudioDevice(d.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (d.follow) d.CutPausedLead();
}

bool AudioDevice::followsGame() const {
    return _impl->follow;
}

void AudioDevice::Pump(Mixer& mixer, double seconds) {
    Impl& d = *_impl;
    d.owed += seconds * d.rate;
    size_t n = static_cast<size_t>(std::max(0.0, std::floor(d.owed)));
    d.owed -= static_cast<double>(n);
    if (!d.follow) {
        // A game that fell behind the card would leave gaps: the sounds run on a little ahead instead.
        const size_t queued = d.Queued();
        if (queued + n < kLowWater) n = kLowWater - queued;
    }
    if (d.mixed.size() < n) d.mixed.resize(n);
    mixer.Mix(std::span<float>(d.mixed.data(), n));
    d.Push(d.mixed.data(), n);
}

}  // namespace horde

#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace patrol {

class World;

// The game's sound through SDL audio. The content names clips but ships no sound files, so the few
// the game needs are made here as it plays: the siren's wail, a click, an engine tone that rises
// with the speed of the car the player drives, and a music loop (its tune drawn from the clip's
// name, so each scene's music differs). Sources play at their volume, the whole mix at the master
// volume.
class AudioOut {
public:
    // Nothing when there is no audio device (the sound is then simply off).
    static std::unique_ptr<AudioOut> open();
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // After each display frame: starts, stops and sets the voices by the world's audio sources.
    void follow(World& world);
    // Samples per second of the output.
    int rate() const { return m_rate; }
    // The game's master volume, kept as it is given; the mix takes it within 0 to 1, from the next
    // buffer on.
    float masterVolume() const { return m_master.load(); }
    void setMasterVolume(float volume) { m_master.store(volume); }

    enum class Sound { Siren, Click, Music, Engine, Beep };
    struct Voice {
        Sound sound = Sound::Beep;
        std::uint32_t tune = 0; // the music's seed
        double time = 0;        // seconds played
        double phase = 0;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool done = false;
    };
    // Mixes `frames` stereo frames of the voices into `out` at `master` volume (0 to 1); what the
    // audio thread calls.
    static void mix(std::vector<Voice>& voices, float* out, int frames, int rate, float master);

private:
    AudioOut() = default;
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t m_device = 0;
    int m_rate = 48000;
    std::atomic<float> m_master{1.0f};
    std::mutex m_lock;
    // Voices of sources by the source's address and the scene load that made it.
    std::map<std::pair<const void*, std::uint32_t>, Voice> m_sources;
    std::map<std::pair<const void*, std::uint32_t>, std::uint64_t> m_oneShotsHeard;
    std::vector<Voice> m_oneShots;
    std::vector<Voice> m_mixing; // the audio thread's copy
};

} // namespace patrol

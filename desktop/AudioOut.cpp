/*
 * Makes the game's sounds by arithmetic and hands them to an SDL audio device. On the game's side
 * follow keeps one voice per playing source and a list of one-shots. SDL calls callback on its own
 * thread: it copies the voices, lets mix fill the buffer and stores the advanced copies back. Both
 * hold m_lock throughout, since they change the same voices; the master volume is atomic and
 * passes without it.
 */
#include "desktop/AudioOut.h"

#include "engine/World.h"
#include "platform/components/AudioSource.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace patrol {

namespace {

constexpr double tau = 2.0 * glm::pi<double>();

// The tests run top down, and a name that none of them knows falls through to Beep.
AudioOut::Sound soundOf(std::string_view clip) {
    if (clip == "Siren") return AudioOut::Sound::Siren;
    if (clip == "Click") return AudioOut::Sound::Click;
    if (clip == "Engine") return AudioOut::Sound::Engine;
    if (clip.ends_with("Theme") || clip == "NightPatrol" || clip == "OnTheBeat" || clip == "Pursuit")
        return AudioOut::Sound::Music;
    return AudioOut::Sound::Beep;
}

// This is 32-bit FNV-1a over the bytes, whose unsigned product is meant to wrap. The result
// depends on the name alone, so a clip keeps its tune from run to run.
std::uint32_t tuneOf(std::string_view clip) {
    std::uint32_t hash = 2166136261u;
    for (char c : clip)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// A note of the music: the loop walks a four-chord progression, a bass on each beat and an
// arpeggio on the half beats.
float music(const AudioOut::Voice& voice) {
    static constexpr int progressions[4][4] = {{0, -4, 3, -2}, {0, 5, -3, 2}, {0, -2, -4, -5}, {0, 3, 5, -2}};
    const int* chords = progressions[voice.tune % 4];
    const double beat = 60.0 / (96.0 + (voice.tune >> 4) % 40); // 96 to 135 beats a minute
    const double t = voice.time * voice.pitch;
    // Whole beats so far; the chord below changes every fourth beat, so the progression repeats
    // after 16.
    const int beatIndex = static_cast<int>(t / beat);
    const double inBeat = t - beatIndex * beat;
    const int root = 45 + static_cast<int>((voice.tune >> 9) % 7) + chords[(beatIndex / 4) % 4]; // MIDI note
    // Note 69 is 440 Hz and 12 notes halve or double it, so note 57 gives 220 Hz.
    auto hz = [](int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); };
    const float bass = static_cast<float>(std::sin(tau * hz(root) * t) * std::exp(-3.0 * inBeat));
    static constexpr int arpeggio[4] = {12, 15, 19, 24};
    const double half = beat / 2.0;
    const int step = static_cast<int>(t / half);
    const double inStep = t - step * half;
    const double lead = hz(root + arpeggio[step % 4]);
    // asin(sin x) is a triangle wave between -pi/2 and pi/2, which the factor 2/pi brings to -1 to
    // 1.
    const float tri = static_cast<float>(2.0 / glm::pi<double>() * std::asin(std::sin(tau * lead * t)));
    return 0.5f * bass + 0.22f * tri * static_cast<float>(std::exp(-6.0 * inStep));
}

} // namespace

std::unique_ptr<AudioOut> AudioOut::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<AudioOut> out(new AudioOut());
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOut::callback;
    want.userdata = out.get();
    out->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out->m_device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Set before the device is unpaused: it opens paused, and callback reads m_rate as soon as it
    // runs.
    out->m_rate = have.freq;
    SDL_PauseAudioDevice(out->m_device, 0);
    return out;
}

AudioOut::~AudioOut() {
    // Closing the device ends the callbacks, which use this object's members, before those members
    // go.
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::mix(std::vector<Voice>& voices, float* out, int frames, int rate, float master) {
    std::fill(out, out + 2 * frames, 0.0f);
    const double step = 1.0 / rate;
    for (Voice& voice : voices) {
        for (int i = 0; i < frames && !voice.done; ++i) {
            float sample = 0.0f;
            switch (voice.sound) {
            case Sound::Siren: {
                // A wail between 650 and 1350 Hz, up and down every 2.4 s.
                const double sweep = std::fabs(std::fmod(voice.time / 1.2, 2.0) - 1.0);
                // The phase is summed sample by sample because the frequency changes; computing it
                // from the time would make it jump. At 0 s sweep is 1 (650 Hz), at 1.2 s it is 0
                // (1350 Hz), at 2.4 s 1 again.
                voice.phase += tau * (650.0 + 700.0 * (1.0 - sweep)) * voice.pitch * step;
                sample = 0.3f * static_cast<float>(std::tanh(3.0 * std::sin(voice.phase)));
                break;
            }
            case Sound::Click:
                // By 0.03 s the decay has fallen to about 0.008, so cutting to silence there makes
                // no audible step.
                sample = voice.time < 0.03 ? static_cast<float>(std::sin(tau * 2200.0 * voice.time) *
                                                                std::exp(-voice.time * 160.0))
                                           : 0.0f;
                if (voice.time > 0.05) voice.done = true;
                break;
            case Sound::Music:
                sample = 0.5f * music(voice);
                break;
            case Sound::Engine: {
                // A 38 Hz rumble at the engine's standing pitch.
                voice.phase += 38.0 * voice.pitch * step;
                // Here the phase counts cycles, not radians, so its fraction is the sawtooth; the
                // sine beside it runs an octave lower.
                const double saw = voice.phase - std::floor(voice.phase);
                sample = 0.25f * static_cast<float>(saw * 2.0 - 1.0) +
                         0.15f * static_cast<float>(std::sin(tau * voice.phase * 0.5));
                break;
            }
            case Sound::Beep:
                sample =
                    voice.time < 0.15 ? 0.2f * static_cast<float>(std::sin(tau * 880.0 * voice.time)) : 0.0f;
                if (voice.time > 0.15 && !voice.loop) voice.done = true;
                break;
            }
            sample *= voice.volume;
            out[2 * i] += sample;
            out[2 * i + 1] += sample;
            voice.time += step;
        }
    }
    // A NaN would pass through clamp and spoil every sample, so a master volume that is not finite
    // counts as silence.
    const float gain = std::isfinite(master) ? std::clamp(master, 0.0f, 1.0f) : 0.0f;
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
}

void AudioOut::callback(void* self, std::uint8_t* stream, int bytes) {
    AudioOut& audio = *static_cast<AudioOut*>(self);
    const std::lock_guard lock(audio.m_lock);
    audio.m_mixing.clear();
    for (auto& [key, voice] : audio.m_sources)
        audio.m_mixing.push_back(voice);
    for (Voice& shot : audio.m_oneShots)
        audio.m_mixing.push_back(shot);
    // A stereo frame is two floats, 8 bytes: a buffer of 8192 bytes holds 1024 frames.
    mix(audio.m_mixing, reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)),
        audio.m_rate, audio.m_master.load());
    // The voices go on from where this buffer left them.
    std::size_t at = 0;
    // The lock has been held since the copy, so walking map and list in the same order pairs each
    // voice with its own copy.
    for (auto& [key, voice] : audio.m_sources)
        voice = audio.m_mixing[at++];
    for (Voice& shot : audio.m_oneShots)
        shot = audio.m_mixing[at++];
    std::erase_if(audio.m_oneShots, [](const Voice& v) { return v.done; });
}

void AudioOut::follow(World& world) {
    const std::lock_guard lock(m_lock);
    for (auto& [key, voice] : m_sources)
        voice.done = true; // until a playing source claims it again
    // Only the sources of the scene as it is now are remembered, with the one-shots they had begun.
    std::map<std::pair<const void*, std::uint32_t>, std::uint64_t> oneShotsHeard;
    world.forEachObject([&](SceneObject& object) {
        if (!object.activeInHierarchy()) return;
        const AudioSource* source = object.getComponent<AudioSource>();
        if (!source || !source->enabled()) return;
        // The scene load is part of the key because a later scene's source may be made at an
        // address used before.
        const std::pair<const void*, std::uint32_t> key{source, object.sceneLoad()};
        const std::uint64_t heard = m_oneShotsHeard[key];
        // Noted before the isPlaying test below, since one-shots sound even when the source's own
        // clip does not play.
        oneShotsHeard[key] = source->oneShotsBegun();
        for (const AudioSource::OneShot& shot : source->oneShots()) {
            if (shot.serial <= heard) continue;
            Voice voice;
            voice.sound = soundOf(shot.clip);
            voice.tune = tuneOf(shot.clip);
            voice.volume = source->volume * shot.volumeScale;
            m_oneShots.push_back(voice);
        }
        if (!source->isPlaying()) return;
        // An existing voice is kept with its time and phase, so the sound runs on; sound and tune
        // are chosen only for a new one.
        auto [entry, added] = m_sources.try_emplace(key);
        Voice& voice = entry->second;
        if (added) {
            voice.sound = soundOf(source->clip.name);
            voice.tune = tuneOf(source->clip.name);
        }
        voice.done = false;
        voice.volume = source->volume;
        voice.pitch = source->pitch;
        voice.loop = source->loop;
    });
    // A source that stopped loses its voice, and so starts from time 0 when it plays again.
    std::erase_if(m_sources, [](const auto& entry) { return entry.second.done; });
    m_oneShotsHeard = std::move(oneShotsHeard);
}

} // namespace patrol

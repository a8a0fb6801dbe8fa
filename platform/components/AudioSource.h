#pragma once

#include "platform/object/Component.h"
#include "platform/object/FieldCodec.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace patrol {

struct AudioClip {
    static constexpr std::string_view recordName = "audio clip";
    static void describe(RecordBuilder<AudioClip>& record) {
        record.field("name", &AudioClip::name).field("length", &AudioClip::length);
    }
    std::string name;
    float length = 0.0f; // seconds
};

// A source of sound on an object. Headless it keeps the state the window would play.
class AudioSource : public Component {
public:
    static const ComponentType& componentType();

    struct OneShot {
        std::string clip;
        float volumeScale;
        double at;            // scaled time it began
        double until;         // scaled time its clip ends, at its pitch
        std::uint64_t serial; // the source's one-shots begun up to it, itself included
    };
    // One-shots playing at once; a new one past them ends the oldest, as a sound card's voices do.
    static constexpr std::size_t mostOneShots = 16;

    void play();
    void pause();
    void unPause();
    void stop();
    // Plays `clip` once, over whatever the source plays. Those that have played are dropped as the
    // next begins.
    void playOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    // Makes room beforehand for clips named in up to `longestName` characters, in `clip` and in
    // every one-shot, so that playing them never allocates in a frame.
    void makeRoomForClips(std::size_t longestName);
    // Playing, not paused, and (unless looping) not past the clip's length.
    bool isPlaying() const;
    bool isPaused() const { return m_paused; }
    // The one-shots still playing when the last began, oldest first, and how many were begun in all.
    std::span<const OneShot> oneShots() const { return {m_oneShots.data(), m_playingOneShots}; }
    std::uint64_t oneShotsBegun() const { return m_oneShotsBegun; }

    AudioClip clip;
    float volume = 1.0f; // 0 to 1
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0.0f; // 0 flat, 1 fully spatial
    float minDistance = 1.0f;  // metres
    float maxDistance = 500.0f;
    bool linearRolloff = false; // fades linearly to silence at maxDistance; false: by distance's inverse
    float dopplerLevel = 1.0f;  // 0 keeps the pitch whatever the source's speed
    // Play past the effects of the source's own filters, of the listener and of reverb zones.
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;

protected:
    void onCreated() override;

private:
    bool m_playing = false;
    bool m_paused = false;
    double m_playedFrom = 0; // unscaled time the current play began, shifted by pauses
    double m_pausedAt = 0;
    // The first m_playingOneShots are playing; those behind them have ended and keep the room of
    // their clip names, so that a voice saying its lines again and again allocates nothing.
    std::vector<OneShot> m_oneShots;
    std::size_t m_playingOneShots = 0;
    std::uint64_t m_oneShotsBegun = 0;
};

} // namespace patrol

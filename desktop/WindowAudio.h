#pragma once

#include "platform/services/Audio.h"

#include <memory>

namespace patrol {

class AudioOut;

// The audio service of the window: the master volume is the sound output's, so what the game sets
// is what the player hears from the next buffer on. Without an output (muted, or no audio device)
// it keeps the volume as a headless run does.
class WindowAudio final : public Audio {
public:
    explicit WindowAudio(std::shared_ptr<AudioOut> out) : m_out(std::move(out)) {}

    float masterVolume() const override;
    void setMasterVolume(float volume) override;

private:
    std::shared_ptr<AudioOut> m_out;
    float m_volume = 1.0f; // without an output
};

} // namespace patrol

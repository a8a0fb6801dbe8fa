#pragma once

namespace patrol {

// The platform's audio output.
class Audio {
public:
    virtual ~Audio() = default;
    // The global output volume, 0 to 1; stored volumes are applied as they are.
    virtual float masterVolume() const = 0;
    virtual void setMasterVolume(float volume) = 0;
};

} // namespace patrol

/*
 * Keeps the volume in one place at a time: the sound output if there is one, otherwise `m_volume`.
 */
#include "desktop/WindowAudio.h"

#include "desktop/AudioOut.h"

namespace patrol {

float WindowAudio::masterVolume() const {
    return m_out ? m_out->masterVolume() : m_volume;
}

void WindowAudio::setMasterVolume(float volume) {
    if (m_out)
        m_out->setMasterVolume(volume);
    else
        m_volume = volume;
}

} // namespace patrol

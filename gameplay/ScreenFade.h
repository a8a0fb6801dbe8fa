#pragma once

#include "platform/object/Component.h"

namespace patrol {

class Layout;

// What a full-screen overlay looks like while it is shown: a short dip to black that the player sees
// through, never a screen that stays dark. Each time the object is shown its Layout's opacity rises
// from 0 to 1 over `fadeIn`, holds for `hold`, then falls to 0 over `fadeOut`, and stays there until
// the object is hidden and shown again. The gameplay overlay is shown in the frame the view cuts to
// another camera, so it goes dark at once and clears within well under a second; the sequences that
// show it may keep it shown for many seconds more, by then clear. Seconds of scaled game time.
class ScreenFade : public Component {
public:
    static const ComponentType& componentType();

    float fadeIn = 0.0f;
    float hold = 0.25f;
    float fadeOut = 0.45f;

    // The overlay's opacity `seconds` after it was shown.
    float opacityAt(double seconds) const;

protected:
    void onEnabled() override;
    void onFrameUpdate() override;

private:
    void apply();

    double m_shownAt = 0;
};

} // namespace patrol

/*
 * Turns the time since the overlay was last enabled into its Layout's opacity, so the whole curve
 * depends on one stored start time and showing the object again restarts it.
 */
#include "gameplay/ScreenFade.h"

#include "platform/components/Layout.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>

namespace patrol {

const ComponentType& ScreenFade::componentType() {
    static const ComponentType type =
        TypeBuilder<ScreenFade>("ScreenFade")
            .summary("A full-screen overlay as a short dip to black: each time it is shown its Layout's "
                     "opacity rises over `fadeIn`, holds for `hold` and falls to 0 over `fadeOut`.")
            .field("fadeIn", &ScreenFade::fadeIn)
            .within(0, 10)
            .field("hold", &ScreenFade::hold)
            .within(0, 10)
            .field("fadeOut", &ScreenFade::fadeOut)
            .within(0, 10)
            .build();
    return type;
}

float ScreenFade::opacityAt(double seconds) const {
    auto share = [](double into, float length) {
        return length > 0.0f ? static_cast<float>(std::clamp(into / length, 0.0, 1.0)) : 1.0f;
    };
    if (seconds < fadeIn) return share(seconds, fadeIn);
    // Time into the fade-out, negative during the hold. With the defaults 0, 0.25 and 0.45, 0.1 s
    // gives full opacity, 0.475 s about half, and 0.7 s onward 0.
    const double fading = seconds - fadeIn - hold;
    if (fading < 0.0) return 1.0f;
    return fading < fadeOut ? 1.0f - share(fading, fadeOut) : 0.0f;
}

void ScreenFade::onEnabled() {
    m_shownAt = time().now;
    // Applied at once, since the Layout still holds the opacity the previous showing ended with.
    apply();
}

void ScreenFade::onFrameUpdate() {
    apply();
}

void ScreenFade::apply() {
    if (Layout* layout = requireComponent<Layout>()) layout->opacity = opacityAt(time().now - m_shownAt);
}

} // namespace patrol

#include "engine/HeadlessDevice.h"

#include "platform/services/Log.h"

namespace patrol {

bool HeadlessDevice::openUrl(std::string_view url) {
    // Links leave the game for the user's browser; anything but https could start another program.
    if (!url.starts_with("https://") || url.find_first_of(" \t\r\n") != std::string_view::npos) {
        m_log.error("refused to open \"" + std::string(url) + "\": only https addresses are opened");
        return false;
    }
    m_openedUrls.emplace_back(url);
    m_log.info("opened \"" + std::string(url) + "\"");
    return true;
}

} // namespace patrol

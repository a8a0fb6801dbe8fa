#pragma once

#include "platform/object/Component.h"

#include <string>

namespace patrol {

// Types its object's label text back one character at a time each time the object is enabled.
class AutoTypeText : public Component {
public:
    static const ComponentType& componentType();

    float letterPause = 0.2f; // seconds of scaled time after each character

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    Sequence TypeText();

    std::string word;
};

} // namespace patrol

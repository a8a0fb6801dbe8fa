#pragma once

#include "platform/object/Component.h"

#include <map>
#include <string>

namespace patrol {

// An animation state machine's parameters. Its enabled flag is the component's.
class Animator : public Component {
public:
    static const ComponentType& componentType();

    int integer(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool triggerSet(std::string_view name) const;
    // How many times the trigger has been set since the object was loaded.
    int triggerCount(std::string_view name) const;

private:
    std::map<std::string, int, std::less<>> m_integers;
    std::map<std::string, bool, std::less<>> m_triggers;
    std::map<std::string, int, std::less<>> m_triggerCounts;
};

} // namespace patrol

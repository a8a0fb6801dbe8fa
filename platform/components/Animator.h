#pragma once

#include "platform/object/Component.h"

#include <string>
#include <string_view>
#include <vector>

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

protected:
    void onCreated() override;

private:
    // A name's integer, trigger and trigger count, each kept apart. A state machine has a handful
    // of names, looked through in turn; room for the usual number is made as the animator is
    // created, so that setting a name for the first time in play allocates nothing.
    struct Parameter {
        std::string name;
        int integer = 0;
        bool trigger = false;
        int triggerCount = 0;
    };
    static constexpr std::size_t usualParameters = 8;

    const Parameter* find(std::string_view name) const;
    Parameter& named(std::string_view name);

    std::vector<Parameter> m_parameters;
};

} // namespace patrol

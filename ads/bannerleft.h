#pragma once

#include "platform/object/Component.h"

namespace patrol {

// Shows the medium banner at bottom-left while its object is shown.
class bannerleft : public Component {
public:
    static const ComponentType& componentType();

protected:
    void onEnabled() override;
    void onDisabled() override;
};

} // namespace patrol

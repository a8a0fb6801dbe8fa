#pragma once

#include "platform/object/Component.h"
#include "platform/object/ControlBinding.h"

#include <string>
#include <vector>

namespace patrol {

// Sits on a course vehicle and tells the course what the car ran into: entering a trigger volume
// tagged `finishTag` calls the `onFinish` bindings, hitting a collider tagged `hurdleTag` calls the
// `onHurdle` bindings. Only the first of them counts: the panel it brings up decides what follows,
// so driving through the finish again pays nothing more and a hurdle knocked afterwards fails
// nothing.
class CourseContacts : public Component {
public:
    static const ComponentType& componentType();

    std::string finishTag = "Finish";
    std::string hurdleTag = "Hurdle";
    std::vector<ControlBinding> onFinish;
    std::vector<ControlBinding> onHurdle;

    bool reported() const { return m_reported; }

protected:
    void onTriggerEntered(SceneObject& other) override;
    void onCollisionEntered(SceneObject& other) override;

private:
    void report(const std::vector<ControlBinding>& bindings);

    bool m_reported = false;
};

} // namespace patrol

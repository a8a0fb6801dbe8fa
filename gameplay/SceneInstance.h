#pragma once

#include "platform/object/Component.h"

#include <vector>

namespace patrol {

// A component's reach into one of the gameplay scene's single instances (`GamePlay::instance`,
// `ThirdPPerson::instance`), the way the car's and the officer's sequences switch the objects they
// hold. The instance is read afresh at every call, so a step after a wait never touches a holder
// that a scene load ended meanwhile. An empty instance is a scene data fault of the asking
// component, and the step that needed it is skipped; a missing object in the holder's fields is
// the holder's own fault.
template <class Holder> class SceneInstance {
public:
    using Object = Handle<SceneObject> Holder::*;
    using Objects = std::vector<Handle<SceneObject>> Holder::*;

    explicit SceneInstance(const Component& asker) : m_asker(asker) {}

    Holder* get() const { return m_asker.instanceOf(Holder::instance); }

    void show(Object field) const { setShown(field, true); }
    void hide(Object field) const { setShown(field, false); }
    void show(Objects array, int position) const { setShown(array, position, true); }
    void hide(Objects array, int position) const { setShown(array, position, false); }

private:
    void setShown(Object field, bool shown) const {
        if (Holder* holder = get()) shown ? holder->show(holder->*field) : holder->hide(holder->*field);
    }
    void setShown(Objects array, int position, bool shown) const {
        if (Holder* holder = get())
            shown ? holder->show(holder->*array, position) : holder->hide(holder->*array, position);
    }

    const Component& m_asker;
};

} // namespace patrol

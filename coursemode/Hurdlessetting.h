#pragma once

#include "platform/object/FieldCodec.h"
#include "platform/object/Handle.h"

#include <string_view>
#include <vector>

namespace patrol {

// The hurdle props of one start point: the first six are cleared before a hurdle is put there.
struct Hurdlessetting {
    static constexpr std::string_view recordName = "hurdle props of a start point";
    static void describe(RecordBuilder<Hurdlessetting>& record) {
        record.field("Hurdleprop", &Hurdlessetting::Hurdleprop);
    }

    std::vector<Handle<SceneObject>> Hurdleprop;
};

} // namespace patrol

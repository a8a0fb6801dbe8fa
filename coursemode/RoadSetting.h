#pragma once

#include "platform/object/FieldCodec.h"
#include "platform/object/Handle.h"

#include <string_view>
#include <vector>

namespace patrol {

// The lock buttons of one course level: one per laying press, covering the road buttons that
// cannot be pressed yet.
struct RoadSetting {
    static constexpr std::string_view recordName = "lock buttons of a level";
    static void describe(RecordBuilder<RoadSetting>& record) {
        record.field("LevelButtons", &RoadSetting::LevelButtons);
    }

    std::vector<Handle<SceneObject>> LevelButtons;
};

} // namespace patrol

#pragma once

#include "platform/object/FieldCodec.h"
#include "platform/object/Handle.h"

#include <string_view>
#include <vector>

namespace patrol {

// The road pieces of one course level, in laying order. Each piece's second child holds the
// piece's hurdle variants.
struct ButtonSetting {
    static constexpr std::string_view recordName = "road pieces of a level";
    static void describe(RecordBuilder<ButtonSetting>& record) {
        record.field("LevelRoad", &ButtonSetting::LevelRoad);
    }

    std::vector<Handle<SceneObject>> LevelRoad;
};

} // namespace patrol

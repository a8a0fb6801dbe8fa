/*
 * Copies the line of the route's current stop into the Label on this object each frame, or empties
 * the Label when `wayOn` finds no stop.
 */
#include "gameplay/ObjectiveLine.h"

#include "gameplay/ObjectiveRoute.h"
#include "platform/components/Label.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& ObjectiveLine::componentType() {
    static const ComponentType type =
        TypeBuilder<ObjectiveLine>("ObjectiveLine")
            .summary("The objective as a short line: its Label shows the line of the route's current stop.")
            .build();
    return type;
}

void ObjectiveLine::onFrameUpdate() {
    Label* label = requireComponent<Label>();
    if (!label) return;
    const std::optional<WayOn> way = wayOn(*this);
    // A lasting empty string lets `line` be a reference in both cases, without copying the stop's
    // text each frame.
    static const std::string none;
    const std::string& line = way ? way->stop->line : none;
    if (label->text != line) label->text = line;
}

} // namespace patrol

/*
 * Registers the built-in component types and implements the controls, materials, sound sources and
 * animator parameters among them. Each `componentType` describes a class once, by the fields and
 * operations it offers by name, and registration goes through those classes. The codecs turn
 * materials and shape kinds into JSON and back, reporting a bad value as a message and success as
 * an empty string. Sound and animation are kept as plain state: a source's playing state is worked
 * out from the clock when asked, and an animator's parameters come into being when first set.
 */
#include "platform/components/BuiltinComponents.h"

#include "platform/components/Animator.h"
#include "platform/components/AudioSource.h"
#include "platform/components/BoxCollider.h"
#include "platform/components/Button.h"
#include "platform/components/Camera.h"
#include "platform/components/Canvas.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/Glyph.h"
#include "platform/components/Label.h"
#include "platform/components/Layout.h"
#include "platform/components/Light.h"
#include "platform/components/MeshCollider.h"
#include "platform/components/NavMeshAgent.h"
#include "platform/components/Renderer.h"
#include "platform/components/Rigidbody.h"
#include "platform/components/Slider.h"
#include "platform/components/SphereCollider.h"
#include "platform/components/WalkableArea.h"
#include "platform/object/Runtime.h"
#include "platform/object/Text.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>

namespace patrol {

// `Collider` has no entry because it is abstract; its concrete shapes are added one by one. Some
// of the classes added here define their `componentType` elsewhere, beside their own code.
void registerBuiltinComponents(ComponentRegistry& registry) {
    registry.add<Label>();
    registry.add<Slider>();
    registry.add<Button>();
    registry.add<Renderer>();
    registry.add<AudioSource>();
    registry.add<Animator>();
    registry.add<Rigidbody>();
    registry.add<BoxCollider>();
    registry.add<SphereCollider>();
    registry.add<CapsuleCollider>();
    registry.add<MeshCollider>();
    registry.add<NavMeshAgent>();
    registry.add<WalkableArea>();
    registry.add<Canvas>();
    registry.add<Layout>();
    registry.add<Camera>();
    registry.add<Light>();
    registry.add<Glyph>();
}

// The description is a function-local static: built on the first call, then the same object for
// the rest of the run, so callers may keep the reference. The other `componentType` functions work
// the same way.
const ComponentType& Label::componentType() {
    static const ComponentType type = TypeBuilder<Label>("Label")
                                          .summary("A text label of the user interface.")
                                          .field("text", &Label::text)
                                          .build();
    return type;
}

const ComponentType& Slider::componentType() {
    static const ComponentType type =
        TypeBuilder<Slider>("Slider")
            .summary("A slider of the user interface: a change of value calls its bindings.")
            .field("value", &Slider::m_value)
            .field("minValue", &Slider::minValue)
            .field("maxValue", &Slider::maxValue)
            .field("onValueChanged", &Slider::onValueChanged)
            .build();
    return type;
}

// Clamps before comparing, so pushing a slider further past its end calls nothing: with a range of
// 0 to 1 and the value at 1, setting 5 gives 1 again and returns.
void Slider::setValue(float value) {
    value = std::clamp(value, minValue, maxValue);
    if (value == m_value) return;
    // Stored before the bindings run, so that a binding reading the slider sees the new value, and
    // one that sets the same value again returns at once instead of recursing.
    m_value = value;
    for (const ControlBinding& binding : onValueChanged)
        binding.invoke(runtime());
}

const ComponentType& Button::componentType() {
    static const ComponentType type =
        TypeBuilder<Button>("Button")
            .summary("A button of the user interface: a press calls its bindings, while it is interactable.")
            .field("interactable", &Button::interactable)
            .field("onClick", &Button::onClick)
            .field("shortcut", &Button::shortcut)
            .build();
    return type;
}

// Whether the button can be pressed is tested once, before the first binding. A binding that turns
// `interactable` off therefore stops the next press, not the rest of this one.
bool Button::press() {
    if (!isActiveAndEnabled() || !interactable) return false;
    // A binding may load a scene or hide this button; the bindings still run in order, as a click does.
    const std::vector<ControlBinding> bindings = onClick;
    for (const ControlBinding& binding : bindings)
        binding.invoke(runtime());
    return true;
}

// A property without an offset reads as zero and is not added, so asking never changes what
// `write` puts out.
glm::vec2 Material::textureOffset(std::string_view property) const {
    auto found = textureOffsets.find(property);
    return found == textureOffsets.end() ? glm::vec2(0.0f) : found->second;
}

void Material::setTextureOffset(std::string_view property, glm::vec2 offset) {
    textureOffsets.insert_or_assign(std::string(property), offset);
}

// Accepts a bare name or an object with a name and optional offsets. The result is built in a
// local and moved into `value` at the end, so a rejected object leaves `value` as it was. Offsets
// are replaced as a whole, not merged: a bare name clears those `value` had.
std::string FieldCodec<Material>::read(const nlohmann::json& json, Material& value,
                                       const ReferenceResolver&) {
    if (json.is_string()) {
        value = Material{json.get<std::string>(), {}};
        return {};
    }
    // `contains` must come before the lookup: indexing a const JSON object by a key it lacks is
    // undefined.
    if (!json.is_object() || !json.contains("name") || !json["name"].is_string())
        return "expected a material name, or {\"name\": ..., \"offsets\": {...}}, found " +
               std::string(json.type_name());
    Material material{json["name"].get<std::string>(), {}};
    for (const auto& [key, item] : json.items()) {
        if (key == "name") continue;
        // Unknown keys are refused rather than skipped, so a misspelt "offsets" is reported
        // instead of silently losing the offsets.
        if (key != "offsets" || !item.is_object())
            return "a material has a \"name\" and \"offsets\", not " + inQuotes(key);
        for (const auto& [property, offset] : item.items()) {
            if (!offset.is_array() || offset.size() != 2 || !offset[0].is_number() || !offset[1].is_number())
                return "offsets." + property + ": expected [x, y]";
            material.setTextureOffset(property, {offset[0].get<float>(), offset[1].get<float>()});
        }
    }
    value = std::move(material);
    return {};
}

// Writes the shortest form `read` accepts: a bare name without offsets, otherwise an object such
// as {"name": "belt", "offsets": {"main": [0.5, 0]}}.
nlohmann::json FieldCodec<Material>::write(const Material& value) {
    if (value.textureOffsets.empty()) return value.name;
    nlohmann::json offsets = nlohmann::json::object();
    for (const auto& [property, offset] : value.textureOffsets)
        offsets[property] = {offset.x, offset.y};
    return {{"name", value.name}, {"offsets", offsets}};
}

void VisualShape::describe(RecordBuilder<VisualShape>& record) {
    record.field("shape", &VisualShape::shape)
        .field("center", &VisualShape::center)
        .field("size", &VisualShape::size)
        .field("rotation", &VisualShape::rotation)
        .field("material", &VisualShape::material);
}

namespace {
// Both directions of the codec use this table. A kind left out of it would be written as null,
// which `read` refuses; the names in the message of `read` are spelt out separately and must be
// kept in step.
constexpr std::pair<VisualShape::Kind, std::string_view> shapeKindNames[] = {
    {VisualShape::Kind::Box, "box"},
    {VisualShape::Kind::Sphere, "sphere"},
    {VisualShape::Kind::Capsule, "capsule"},
    {VisualShape::Kind::Cylinder, "cylinder"},
};
} // namespace

std::string FieldCodec<VisualShape::Kind>::read(const nlohmann::json& json, VisualShape::Kind& value,
                                                const ReferenceResolver&) {
    if (json.is_string())
        for (const auto& [kind, name] : shapeKindNames)
            if (json.get<std::string>() == name) {
                value = kind;
                return {};
            }
    // Reached by a value that is no string as well as by an unknown name, hence the dump of
    // whatever was found.
    return "expected box, sphere, capsule or cylinder, found " + json.dump();
}

nlohmann::json FieldCodec<VisualShape::Kind>::write(const VisualShape::Kind& value) {
    for (const auto& [kind, name] : shapeKindNames)
        if (kind == value) return std::string(name);
    return nullptr;
}

const ComponentType& Renderer::componentType() {
    static const ComponentType type =
        TypeBuilder<Renderer>("Renderer")
            .summary("What draws an object: its materials and their texture offsets, a model from the look "
                     "table or shapes of its own, and whether its colliders are drawn too.")
            .field("materials", &Renderer::materials)
            .field("model", &Renderer::model)
            .field("shapes", &Renderer::shapes)
            .field("drawColliders", &Renderer::drawColliders)
            .build();
    return type;
}

const ComponentType& AudioSource::componentType() {
    static const ComponentType type =
        TypeBuilder<AudioSource>("AudioSource")
            .summary("A source of sound: clip, volume, pitch, loop and play state.")
            .field("clip", &AudioSource::clip)
            .field("volume", &AudioSource::volume)
            .field("pitch", &AudioSource::pitch)
            .field("loop", &AudioSource::loop)
            .field("playOnAwake", &AudioSource::playOnAwake)
            .field("spatialBlend", &AudioSource::spatialBlend)
            .field("minDistance", &AudioSource::minDistance)
            .field("maxDistance", &AudioSource::maxDistance)
            .field("linearRolloff", &AudioSource::linearRolloff)
            .field("dopplerLevel", &AudioSource::dopplerLevel)
            .field("bypassEffects", &AudioSource::bypassEffects)
            .field("bypassListenerEffects", &AudioSource::bypassListenerEffects)
            .field("bypassReverbZones", &AudioSource::bypassReverbZones)
            .operation("Play", &AudioSource::play)
            .operation("Stop", &AudioSource::stop)
            .build();
    return type;
}

// Uses the value `playOnAwake` has at creation; turning it on later starts nothing.
void AudioSource::onCreated() {
    if (playOnAwake) play();
}

// Starts from the beginning, also when the source is already playing or paused.
void AudioSource::play() {
    m_playing = true;
    m_paused = false;
    m_playedFrom = time().unscaledNow;
}

// A second pause is ignored, so that `m_pausedAt` keeps the moment the sound really halted.
void AudioSource::pause() {
    if (!m_playing || m_paused) return;
    m_paused = true;
    m_pausedAt = time().unscaledNow;
}

void AudioSource::unPause() {
    if (!m_paused) return;
    m_paused = false;
    // Moves the start by the length of the pause, so that only time spent playing counts. Begun at
    // 10, paused at 12 and resumed at 15, the start becomes 13 and 2 seconds have been played.
    m_playedFrom += time().unscaledNow - m_pausedAt;
}

void AudioSource::stop() {
    m_playing = false;
    m_paused = false;
}

// Drops the ended one-shots, makes room if all voices are taken, then fills the slot behind the
// last playing one. Unlike the main clip, one-shots run on scaled time, so they last as long as
// game time takes to pass their end.
void AudioSource::playOneShot(const AudioClip& shot, float volumeScale) {
    const double now = time().now;
    // Those still playing move up in their order; the ended ones go behind them by swaps.
    std::size_t playing = 0;
    for (std::size_t i = 0; i < m_playingOneShots; ++i)
        if (m_oneShots[i].until > now) {
            // Swapped rather than overwritten, so the ended entry's string keeps its room for
            // reuse. With A, B and C of which B has ended, C changes places with B: A, C, B, and
            // two are playing.
            if (playing != i) std::swap(m_oneShots[playing], m_oneShots[i]);
            ++playing;
        }
    if (playing >= mostOneShots) {
        // Turns the oldest to the end of the playing range and moves the others down one, keeping
        // their order. The slot it lands in is the one filled below.
        std::rotate(m_oneShots.begin(), m_oneShots.begin() + 1,
                    m_oneShots.begin() + static_cast<std::ptrdiff_t>(playing));
        --playing;
    }
    // Grows only when no ended entry is left to reuse. As at most 15 are playing by now, the list
    // never grows past `mostOneShots` here.
    if (playing == m_oneShots.size()) m_oneShots.emplace_back();
    // The end is fixed at the start, so later changes of `pitch` do not move it. A 3 second clip
    // at pitch 1.5 ends after 2 seconds; the floor of 0.01 avoids dividing by zero, and a negative
    // length counts as zero.
    const double length = std::max(shot.length, 0.0f) / std::max(pitch, 0.01f);
    OneShot& begun = m_oneShots[playing];
    begun.clip.assign(shot.name);
    begun.volumeScale = volumeScale;
    begun.at = now;
    begun.until = now + length;
    begun.serial = ++m_oneShotsBegun;
    m_playingOneShots = playing + 1;
}

void AudioSource::makeRoomForClips(std::size_t longestName) {
    clip.name.reserve(longestName);
    // The added entries lie behind `m_playingOneShots`, so they do not count as playing. They must
    // exist before the loop, which gives each its room.
    if (m_oneShots.size() < mostOneShots) m_oneShots.resize(mostOneShots);
    for (OneShot& shot : m_oneShots)
        shot.clip.reserve(longestName);
}

// Nothing clears `m_playing` when a clip runs out; the end is found here from the elapsed time. A
// clip with no positive length has no known end and plays until stopped or paused. The elapsed
// time is measured against the present pitch: 4 seconds of clip at pitch 2 last 2 seconds.
bool AudioSource::isPlaying() const {
    if (!m_playing || m_paused) return false;
    return loop || clip.length <= 0 ||
           time().unscaledNow - m_playedFrom < clip.length / std::max(pitch, 0.01f);
}

// No fields are described: parameters are not declared beforehand but added by the first call that
// sets them.
const ComponentType& Animator::componentType() {
    static const ComponentType type = TypeBuilder<Animator>("Animator")
                                          .summary("An animation state machine's parameters and triggers.")
                                          .build();
    return type;
}

void Animator::onCreated() {
    m_parameters.reserve(usualParameters);
}

// The pointer holds only until a new name is added, since growing the vector may move its
// parameters.
const Animator::Parameter* Animator::find(std::string_view name) const {
    for (const Parameter& parameter : m_parameters)
        if (parameter.name == name) return &parameter;
    return nullptr;
}

// Finds the parameter or adds it with integer 0, trigger unset and count 0. The setters go through
// here and the getters through `find`, so reading an unknown name adds nothing. Use the reference
// before naming another parameter, which may move them all.
Animator::Parameter& Animator::named(std::string_view name) {
    for (Parameter& parameter : m_parameters)
        if (parameter.name == name) return parameter;
    return m_parameters.emplace_back(Parameter{std::string(name)});
}

int Animator::integer(std::string_view name) const {
    const Parameter* found = find(name);
    return found ? found->integer : 0;
}

void Animator::setInteger(std::string_view name, int value) {
    named(name).integer = value;
}

void Animator::setTrigger(std::string_view name) {
    Parameter& parameter = named(name);
    parameter.trigger = true;
    // Counts also when the trigger is already set, so that a caller comparing counts notices a
    // repeat which the flag alone would hide.
    ++parameter.triggerCount;
}

// Leaves the count alone, as it tells how often the trigger was set, not whether it still is.
void Animator::resetTrigger(std::string_view name) {
    named(name).trigger = false;
}

bool Animator::triggerSet(std::string_view name) const {
    const Parameter* found = find(name);
    return found && found->trigger;
}

int Animator::triggerCount(std::string_view name) const {
    const Parameter* found = find(name);
    return found ? found->triggerCount : 0;
}

} // namespace patrol

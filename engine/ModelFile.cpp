/*
 * Turns a glTF 2.0 file into a MeshModel and works out that model's node matrices at a moment of a
 * clip. readModelFile() first measures the JSON's nesting, then lets tinygltf parse the file,
 * walks the scene's nodes into a flat list with parents ahead of children, and reads the clips
 * last, because their channels are renumbered through the table that walk fills. Vertex, index and
 * key data pass through AccessorReader, which checks bounds before copying. Failures travel up as
 * false plus an `error` text, to which the callers add the node and file. pose() later relies on
 * the node order and key checks made here.
 */
#include "engine/ModelFile.h"

#include "engine/JsonFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <sstream>
#include <tiny_gltf.h>

namespace patrol {

namespace {

// Reads `count` elements of `width` floats, or of whole numbers, from an accessor; false with
// `error` when the accessor is not of that kind or reaches past its buffer.
class AccessorReader {
public:
    // Keeps a reference, so the reader must not outlive the glTF model; readPrimitive() and
    // readClip() each make one on the stack for the length of a call.
    explicit AccessorReader(const tinygltf::Model& gltf) : m_gltf(gltf) {}

    bool floats(int index, int width, std::vector<float>& out, std::string& error) const {
        const tinygltf::Accessor* accessor = find(index, error);
        if (!accessor) return false;
        // The component count must match `width` exactly, since the copy below takes width * 4
        // bytes from each element: a VEC3 accessor passes for 3 and is refused for 4.
        if (accessor->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
            tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor->type)) != width) {
            error = "accessor " + std::to_string(index) + " is not of " + std::to_string(width) + " floats";
            return false;
        }
        const unsigned char* data = nullptr;
        std::size_t stride = 0;
        if (!bytes(*accessor, static_cast<std::size_t>(width) * 4, data, stride, error)) return false;
        // Packs the elements tightly whatever their stride in the file: with width 3, element 2
        // lands at out[6] to out[8]. A count of zero leaves `out` empty and still succeeds, so
        // callers that need data must check for it.
        out.resize(accessor->count * static_cast<std::size_t>(width));
        for (std::size_t i = 0; i < accessor->count; ++i)
            std::memcpy(out.data() + i * static_cast<std::size_t>(width), data + i * stride,
                        static_cast<std::size_t>(width) * 4);
        return true;
    }

    // Widens 1, 2 or 4 byte indices to 32 bits. Only the storage is checked here; whether an index
    // names an existing vertex is for readPrimitive(), which knows the vertex count.
    bool indices(int index, std::vector<std::uint32_t>& out, std::string& error) const {
        const tinygltf::Accessor* accessor = find(index, error);
        if (!accessor) return false;
        std::size_t size = 0;
        switch (accessor->componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: size = 1; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: size = 2; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: size = 4; break;
        default: error = "accessor " + std::to_string(index) + " holds no indices"; return false;
        }
        if (accessor->type != TINYGLTF_TYPE_SCALAR) {
            error = "accessor " + std::to_string(index) + " holds no indices";
            return false;
        }
        const unsigned char* data = nullptr;
        std::size_t stride = 0;
        if (!bytes(*accessor, size, data, stride, error)) return false;
        out.resize(accessor->count);
        for (std::size_t i = 0; i < accessor->count; ++i) {
            const unsigned char* at = data + i * stride;
            if (size == 1)
                out[i] = at[0];
            else if (size == 2) {
                // Copied through memcpy because the byte address need not be aligned for a 16-bit
                // read.
                std::uint16_t value;
                std::memcpy(&value, at, 2);
                out[i] = value;
            } else
                std::memcpy(&out[i], at, 4);
        }
        return true;
    }

private:
    const tinygltf::Accessor* find(int index, std::string& error) const {
        if (index < 0 || static_cast<std::size_t>(index) >= m_gltf.accessors.size()) {
            error = "accessor " + std::to_string(index) + " does not exist";
            return nullptr;
        }
        const tinygltf::Accessor& accessor = m_gltf.accessors[static_cast<std::size_t>(index)];
        // A sparse accessor keeps replacement values apart from its main data, so reading the
        // buffer view alone would give wrong elements.
        if (accessor.sparse.isSparse) {
            error = "accessor " + std::to_string(index) + " is sparse";
            return nullptr;
        }
        return &accessor;
    }

    // Finds where an accessor's elements start and how far apart they lie, after proving that the
    // last one ends within both its view and its buffer. `data` points into the glTF model's own
    // buffer and is valid only while that buffer is unchanged.
    bool bytes(const tinygltf::Accessor& accessor, std::size_t elementSize, const unsigned char*& data,
               std::size_t& stride, std::string& error) const {
        const auto view = static_cast<std::size_t>(accessor.bufferView);
        // The cast above turns a negative index into a huge one, so the sign is tested as well
        // before the view is used.
        if (accessor.bufferView < 0 || view >= m_gltf.bufferViews.size()) {
            error = "an accessor has no buffer view";
            return false;
        }
        const tinygltf::BufferView& bufferView = m_gltf.bufferViews[view];
        const auto buffer = static_cast<std::size_t>(bufferView.buffer);
        if (bufferView.buffer < 0 || buffer >= m_gltf.buffers.size()) {
            error = "a buffer view has no buffer";
            return false;
        }
        // A stride of 0 means the elements are packed end to end; another value leaves room for
        // interleaved data.
        stride = bufferView.byteStride ? bufferView.byteStride : elementSize;
        const std::size_t start = bufferView.byteOffset + accessor.byteOffset;
        // The last element needs only its own size, not a full stride. With start 100, count 3,
        // stride 16 and size 12, the end is 100 + 2 * 16 + 12 = 144. The zero case is apart
        // because count - 1 would wrap around.
        const std::size_t end = accessor.count ? start + (accessor.count - 1) * stride + elementSize : start;
        if (stride < elementSize || end > bufferView.byteOffset + bufferView.byteLength ||
            end > m_gltf.buffers[buffer].data.size()) {
            error = "an accessor reaches past its buffer";
            return false;
        }
        data = m_gltf.buffers[buffer].data.data() + start;
        return true;
    }

    const tinygltf::Model& m_gltf;
};

// Anything but three values gives the fallback, which is how a node that omits its scale gets 1
// and not 0.
glm::vec3 vec3Of(const std::vector<double>& values, glm::vec3 fallback) {
    return values.size() == 3 ? glm::vec3(values[0], values[1], values[2]) : fallback;
}

// Fills `to` step by step, so after a false return it may be half filled and the caller must drop
// it.
bool readPrimitive(const tinygltf::Model& gltf, const tinygltf::Primitive& from, MeshModel::Primitive& to,
                   std::string& error) {
    const AccessorReader reader(gltf);
    if (from.mode != TINYGLTF_MODE_TRIANGLES) {
        error = "a mesh draws other than triangles";
        return false;
    }
    const auto position = from.attributes.find("POSITION"), normal = from.attributes.find("NORMAL");
    if (position == from.attributes.end() || normal == from.attributes.end()) {
        error = "a mesh lacks positions or normals";
        return false;
    }
    std::vector<float> positions, normals;
    if (!reader.floats(position->second, 3, positions, error) || !reader.floats(normal->second, 3, normals, error))
        return false;
    // Both arrays hold three floats per vertex, so equal sizes mean one normal per position, and
    // the loop below can index both with the same i.
    if (positions.size() != normals.size()) {
        error = "a mesh has not one normal per position";
        return false;
    }
    const std::size_t vertices = positions.size() / 3;
    for (std::size_t i = 0; i < vertices; ++i) {
        to.positions.emplace_back(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]);
        to.normals.emplace_back(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
    }
    // A mesh without indices draws its vertices in order, so it gets 0, 1, 2 and so on, and later
    // code handles one form only.
    if (from.indices >= 0) {
        if (!reader.indices(from.indices, to.indices, error)) return false;
    } else
        for (std::uint32_t i = 0; i < vertices; ++i)
            to.indices.push_back(i);
    // Runs for generated indices too: an unindexed mesh of 4 vertices is refused because 4 % 3 is
    // 1.
    if (to.indices.size() % 3 != 0 ||
        std::any_of(to.indices.begin(), to.indices.end(), [&](std::uint32_t i) { return i >= vertices; })) {
        error = "a mesh has an index out of range or a broken triangle";
        return false;
    }
    // A primitive with no material, or one naming a missing entry, is not an error; its material
    // name stays empty.
    if (from.material >= 0 && static_cast<std::size_t>(from.material) < gltf.materials.size())
        to.material = gltf.materials[static_cast<std::size_t>(from.material)].name;
    return true;
}

// `order` maps a glTF node index to its place in MeshModel::nodes, with -1 for nodes the scene
// walk never reached. A channel on such a node fails the whole clip, so every stored channel has a
// node that pose() can index.
bool readClip(const tinygltf::Model& gltf, const tinygltf::Animation& from, const std::vector<int>& order,
              MeshModel::Clip& to, std::string& error) {
    const AccessorReader reader(gltf);
    to.name = from.name;
    for (const tinygltf::AnimationChannel& channel : from.channels) {
        if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= from.samplers.size() ||
            channel.target_node < 0 || static_cast<std::size_t>(channel.target_node) >= order.size() ||
            order[static_cast<std::size_t>(channel.target_node)] < 0) {
            error = "clip \"" + from.name + "\" moves a node or uses a sampler that does not exist";
            return false;
        }
        const tinygltf::AnimationSampler& sampler = from.samplers[static_cast<std::size_t>(channel.sampler)];
        // An empty interpolation counts as LINEAR. Other modes are refused because sample() only
        // blends between two neighbouring keys.
        if (sampler.interpolation != "LINEAR" && !sampler.interpolation.empty()) {
            error = "clip \"" + from.name + "\" uses " + sampler.interpolation + " interpolation (only LINEAR)";
            return false;
        }
        MeshModel::Channel out;
        out.node = order[static_cast<std::size_t>(channel.target_node)];
        int width = 3;
        if (channel.target_path == "translation")
            out.path = MeshModel::Channel::Path::Translation;
        else if (channel.target_path == "scale")
            out.path = MeshModel::Channel::Path::Scale;
        else if (channel.target_path == "rotation") {
            out.path = MeshModel::Channel::Path::Rotation;
            width = 4;
        } else {
            error = "clip \"" + from.name + "\" animates " + channel.target_path;
            return false;
        }
        std::vector<float> values;
        if (!reader.floats(sampler.input, 1, out.times, error) || !reader.floats(sampler.output, width, values, error))
            return false;
        // sample() depends on all three checks: it takes the first and last value, indexes values
        // by time, and searches the times by halving. A rotation with 3 times must bring 3 * 4 =
        // 12 floats.
        if (out.times.empty() || values.size() != out.times.size() * static_cast<std::size_t>(width) ||
            !std::is_sorted(out.times.begin(), out.times.end())) {
            error = "clip \"" + from.name + "\" has keys out of order or without values";
            return false;
        }
        for (std::size_t i = 0; i < out.times.size(); ++i) {
            const float* v = values.data() + i * static_cast<std::size_t>(width);
            // Translation and scale leave w at 0, which pose() drops; a rotation keeps the file's
            // x, y, z, w order.
            out.values.emplace_back(v[0], v[1], v[2], width == 4 ? v[3] : 0.0f);
        }
        // The longest channel sets the loop: channels ending at 1.5 and 2 give a length of 2, and
        // the shorter one holds its last value from 1.5 on.
        to.length = std::max(to.length, out.times.back());
        to.channels.push_back(std::move(out));
    }
    return true;
}

// Blends the two keys around `seconds` and holds the first or last value outside them. With times
// 0, 1, 3 and seconds 2, `after` is the key at 3, i is 2, and t is (2 - 1) / 2 = 0.5. Where two
// keys share a time, the search passes both, so the value jumps to the later one.
glm::vec4 sample(const MeshModel::Channel& channel, float seconds) {
    const auto& times = channel.times;
    const auto after = std::upper_bound(times.begin(), times.end(), seconds);
    if (after == times.begin()) return channel.values.front();
    if (after == times.end()) return channel.values.back();
    const auto i = static_cast<std::size_t>(after - times.begin());
    const float span = times[i] - times[i - 1];
    const float t = span > 0.0f ? (seconds - times[i - 1]) / span : 0.0f;
    const glm::vec4 a = channel.values[i - 1], b = channel.values[i];
    if (channel.path != MeshModel::Channel::Path::Rotation) return glm::mix(a, b, t);
    // glm::quat takes w first while the keys store it last, hence the reordering here and back
    // again below. slerp keeps the turn's speed even and takes the shorter arc.
    const glm::quat q = glm::slerp(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), t);
    return {q.x, q.y, q.z, q.w};
}

// The JSON of a glTF file: the whole of a .gltf, the first chunk of a .glb (or the whole file, when
// it has no such chunk, for the reader to refuse).
std::string jsonOfModel(const std::filesystem::path& file) {
    // A file that cannot be opened gives an empty text, which passes the depth check and leaves
    // the loader to report the failure.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    // In a .glb the first chunk's length is at byte 12, its type at 16 and its content from 20.
    // The size test keeps those reads and the substr start within the text; a length running past
    // the end is cut to what is there.
    if (file.extension() != ".glb" || text.size() < 20 || text.compare(16, 4, "JSON") != 0) return text;
    std::uint32_t length = 0;
    std::memcpy(&length, text.data() + 12, sizeof length); // little-endian, as the format and our targets are
    return text.substr(20, length);
}

} // namespace

// The first of several clips with the same name wins. The pointer goes into `clips`, so it lasts
// only until that vector changes or the model goes away.
const MeshModel::Clip* MeshModel::clip(std::string_view name) const {
    for (const Clip& candidate : clips)
        if (candidate.name == name) return &candidate;
    return nullptr;
}

void MeshModel::pose(const Clip* clip, float seconds, std::vector<glm::mat4>& out) const {
    struct Local {
        glm::vec3 translation, scale;
        glm::quat rotation;
    };
    // Starts from the rest pose, so a node or property without a channel keeps its resting value.
    std::vector<Local> locals;
    locals.reserve(nodes.size());
    for (const Node& node : nodes)
        locals.push_back({node.translation, node.scale, node.rotation});
    // A clip whose last key is at 0 has no period to loop over, and fmod by 0 would give NaN, so
    // it shows the rest pose.
    if (clip && clip->length > 0.0f) {
        // Loops the clip and treats negative times as 0: with length 2, seconds 5 gives 1, and
        // exactly 2 gives 0 again.
        const float at = std::fmod(std::max(seconds, 0.0f), clip->length);
        for (const Channel& channel : clip->channels) {
            const glm::vec4 value = sample(channel, at);
            Local& local = locals[static_cast<std::size_t>(channel.node)];
            switch (channel.path) {
            case Channel::Path::Translation: local.translation = glm::vec3(value); break;
            case Channel::Path::Scale: local.scale = glm::vec3(value); break;
            case Channel::Path::Rotation: local.rotation = glm::normalize(glm::quat(value.w, value.x, value.y, value.z)); break;
            }
        }
    }
    out.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Local& local = locals[i];
        const glm::mat4 own = glm::translate(glm::mat4(1.0f), local.translation) * glm::mat4_cast(local.rotation) *
                              glm::scale(glm::mat4(1.0f), local.scale);
        // The parent's matrix is already final because parents come before their children in
        // `nodes`; in another order this would read a stale or empty entry of `out`.
        out[i] = nodes[i].parent < 0 ? own : out[static_cast<std::size_t>(nodes[i].parent)] * own;
    }
}

std::optional<MeshModel> readModelFile(const std::filesystem::path& file, std::string& error) {
    // The glTF reader follows the JSON recursively: a file nested deeper than scene files may be is
    // refused before it sees it.
    if (const std::string json = jsonOfModel(file); firstTooDeep(json) < json.size()) {
        error = file.string() + ": its JSON nests more than " + std::to_string(maxJsonDepth) +
                " arrays and objects deep";
        return std::nullopt;
    }
    tinygltf::TinyGLTF loader;
    // Models carry no images: their materials are names of the look table.
    loader.SetImageLoader(
        [](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
            return true;
        },
        nullptr);
    tinygltf::Model gltf;
    std::string problem, warning;
    const std::string path = file.string();
    const bool read = file.extension() == ".glb" ? loader.LoadBinaryFromFile(&gltf, &problem, &warning, path)
                                                 : loader.LoadASCIIFromFile(&gltf, &problem, &warning, path);
    if (!read) {
        error = path + ": " + (problem.empty() ? "cannot be read as glTF 2.0" : problem);
        return std::nullopt;
    }
    MeshModel model;
    // Nodes in the order of a walk from the roots of the default scene, so every parent comes first.
    std::vector<int> order(gltf.nodes.size(), -1);
    std::vector<std::pair<int, int>> stack; // glTF node, parent in `model.nodes`
    // A file that names no default scene uses its first. With no scene at all the stack stays
    // empty, and the check for no nodes below reports it.
    const std::size_t scene = gltf.defaultScene >= 0 ? static_cast<std::size_t>(gltf.defaultScene) : 0;
    if (scene < gltf.scenes.size())
        for (auto root = gltf.scenes[scene].nodes.rbegin(); root != gltf.scenes[scene].nodes.rend(); ++root)
            stack.emplace_back(*root, -1);
    // An explicit stack keeps deep hierarchies off the call stack. Roots and children are pushed
    // in reverse so that they come out in file order: for roots A and B, A and everything under it
    // are stored before B.
    while (!stack.empty()) {
        const auto [index, parent] = stack.back();
        stack.pop_back();
        // A node that already has a place was reached a second time, by two parents or by a loop.
        // Refusing it keeps the result a tree and ensures the walk ends.
        if (index < 0 || static_cast<std::size_t>(index) >= gltf.nodes.size() || order[static_cast<std::size_t>(index)] >= 0) {
            error = path + ": node " + std::to_string(index) + " does not exist or has two parents";
            return std::nullopt;
        }
        const tinygltf::Node& from = gltf.nodes[static_cast<std::size_t>(index)];
        // Must come before the push_back below, while the size is still the index this node will
        // get.
        order[static_cast<std::size_t>(index)] = static_cast<int>(model.nodes.size());
        MeshModel::Node node;
        node.name = from.name;
        node.parent = parent;
        // The nodes keep translation, rotation and scale apart so that a clip can replace one of
        // them; a ready-made matrix is refused and not taken apart.
        if (!from.matrix.empty()) {
            error = path + ": node \"" + from.name + "\" has a matrix (expected translation, rotation, scale)";
            return std::nullopt;
        }
        node.translation = vec3Of(from.translation, glm::vec3(0.0f));
        node.scale = vec3Of(from.scale, glm::vec3(1.0f));
        if (from.rotation.size() == 4)
            node.rotation = glm::normalize(glm::quat(static_cast<float>(from.rotation[3]), static_cast<float>(from.rotation[0]),
                                                     static_cast<float>(from.rotation[1]), static_cast<float>(from.rotation[2])));
        if (from.mesh >= 0) {
            if (static_cast<std::size_t>(from.mesh) >= gltf.meshes.size()) {
                error = path + ": node \"" + from.name + "\" names a mesh that does not exist";
                return std::nullopt;
            }
            // A mesh shared by several nodes is read once per node, so each node owns its own copy
            // of the triangles.
            for (const tinygltf::Primitive& primitive : gltf.meshes[static_cast<std::size_t>(from.mesh)].primitives) {
                MeshModel::Primitive part;
                if (!readPrimitive(gltf, primitive, part, error)) {
                    error = path + ": node \"" + from.name + "\": " + error;
                    return std::nullopt;
                }
                node.primitives.push_back(std::move(part));
            }
        }
        model.nodes.push_back(std::move(node));
        const int self = order[static_cast<std::size_t>(index)];
        for (auto child = from.children.rbegin(); child != from.children.rend(); ++child)
            stack.emplace_back(*child, self);
    }
    if (model.nodes.empty()) {
        error = path + ": the file's scene has no nodes";
        return std::nullopt;
    }
    // Has to follow the node walk: until that is complete, `order` would still hold -1 for nodes
    // that do exist.
    for (const tinygltf::Animation& animation : gltf.animations) {
        MeshModel::Clip clip;
        if (!readClip(gltf, animation, order, clip, error)) {
            error = path + ": " + error;
            return std::nullopt;
        }
        model.clips.push_back(std::move(clip));
    }
    return model;
}

} // namespace patrol

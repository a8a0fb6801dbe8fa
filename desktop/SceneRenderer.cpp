#include "desktop/SceneRenderer.h"

#include "desktop/Shaders.h"
#include "engine/Looks.h"
#include "platform/components/Animator.h"
#include "platform/components/BoxCollider.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/Layout.h"
#include "platform/components/Light.h"
#include "platform/components/MeshCollider.h"
#include "platform/components/Renderer.h"
#include "platform/components/SphereCollider.h"
#include "platform/object/Runtime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <stb/stb_image.h>
#include <string>

namespace patrol {

namespace {

// A morning sun from above, a little from behind and to the left; the light of the sky from above
// and of the ground from below fills the shade.
const glm::vec3 sunDirection = glm::normalize(glm::vec3(0.5f, -0.8f, 0.45f));
const glm::vec3 sunLight{0.62f, 0.60f, 0.55f};
const glm::vec3 skyLight{0.44f, 0.46f, 0.50f};
const glm::vec3 groundLight{0.30f, 0.29f, 0.27f};
const glm::vec3 horizonColour{0.78f, 0.85f, 0.92f};
const glm::vec3 zenithColour{0.30f, 0.50f, 0.82f};
// The haze: half of a surface's colour is lost at 260 m.
constexpr float halfHaze = 260.0f; // metres
// Nothing further than this is drawn: the haze has all but hidden it; nor anything further than
// this many times its own size (the radius of a sphere round it).
constexpr float drawDistance = 700.0f; // metres
constexpr float smallThingsVanish = 80.0f;
// The sun's shadows cover a square this many metres across around the view's focus, this far ahead
// of the eye, in a depth map of this many texels a side: a texel of 13 cm, and shadows from just
// behind a chase camera to some 75 m ahead. A software rasterizer pays for every texel a caster
// covers, so the map is no larger nor finer than the street ahead needs.
constexpr float shadowArea = 82.5f;
constexpr float shadowFocus = 35.0f;
constexpr int shadowTexels = 640;
// The sky is drawn down to this far under the horizon on the screen (of 2 from bottom to top), for
// a view that leans or rolls a little.
constexpr float skyBelowHorizon = 0.25f;
// Solids flatter than this cast no shadow: roads and pavements only take them.
constexpr float flatterThanCasts = 0.25f; // metres
// Added to a see-through solid's place in the drawing order, which puts it after every opaque one.
constexpr float seeThroughLater = 1e7f; // metres
// The scene's lights nearest the eye that light a frame, at most (the solid shader's arrays).
constexpr std::size_t lightsAtOnce = 4;
// What a named state of the animator plays: "AnimState" 0 to 4.
constexpr std::array<const char*, 5> clipOfAnimState{"idle", "walk", "run", "shoot", "down"};

// Multiplies the scales up the chain of parents, axis by axis: a parent of (2, 1, 1) and a child
// of (3, 1, 1) give (6, 1, 1). Turns between parent and child do not enter into it.
glm::vec3 worldScale(const SceneObject& object) {
    glm::vec3 scale(1.0f);
    for (const SceneObject* at = &object; at; at = at->parent())
        scale *= at->localScale();
    return scale;
}

// Read from the right: scale first, then turn, then move. In another order the object's place
// would be scaled or turned too.
glm::mat4 objectMatrix(const SceneObject& object) {
    return glm::translate(glm::mat4(1.0f), object.position()) * glm::mat4_cast(object.rotation()) *
           glm::scale(glm::mat4(1.0f), worldScale(object));
}

// Interface objects (under a canvas, with a Layout) belong to the screen, not to the 3D view.
bool onTheScreen(const SceneObject& object) {
    return object.getComponent<Layout>() && canvasOf(object);
}

// The six planes of a view's box (a frustum or the sun's box), facing in.
std::array<glm::vec4, 6> planesOf(const glm::mat4& viewProjection) {
    const glm::mat4 m = glm::transpose(viewProjection);
    std::array<glm::vec4, 6> planes{m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (glm::vec4& plane : planes)
        plane /= glm::length(glm::vec3(plane));
    return planes;
}

bool inside(const std::array<glm::vec4, 6>& planes, const glm::vec4& sphere) {
    for (const glm::vec4& plane : planes)
        if (glm::dot(glm::vec3(plane), glm::vec3(sphere)) + plane.w < -sphere.w) return false;
    return true;
}

void setVec3(unsigned program, const char* name, const glm::vec3& value) {
    glUniform3fv(glGetUniformLocation(program, name), 1, glm::value_ptr(value));
}

unsigned linkOrReport(const char* name) {
    std::string error;
    const unsigned program = linkShaderProgram(sceneShader(name), error);
    // A driver that cannot build them draws nothing of the 3D view; the reason goes to the terminal.
    if (!program) std::fprintf(stderr, "patrol: %s\n", error.c_str());
    return program;
}

} // namespace

SceneRenderer::SceneRenderer(const Looks& looks) : m_looks(looks) {
    m_solidProgram = linkOrReport("solid");
    m_litSolidProgram = linkOrReport("lit-solid");
    m_shadowProgram = linkOrReport("shadow");
    m_skyProgram = linkOrReport("sky");
    glGenVertexArrays(1, &m_skyArray);
    glGenBuffers(static_cast<GLsizei>(std::size(m_instanceBuffers)), m_instanceBuffers);
    void (*const builders[])(std::vector<MeshVertex>&, std::vector<std::uint32_t>&) = {unitBox, unitSphere,
                                                                                      unitCylinder};
    for (int i = 0; i < static_cast<int>(Shape::Count); ++i) {
        std::vector<MeshVertex> vertices;
        std::vector<std::uint32_t> indices;
        builders[i](vertices, indices);
        m_shapes[i] = uploadMesh(vertices, indices);
    }

    // Layer 0 of the texture array is plain white; the look table's textures follow it. A texture
    // that cannot be read stays white, and the terminal says why.
    const std::vector<Looks::Texture>& textures = looks.textures();
    const glm::ivec2 size = textures.empty() ? glm::ivec2(1) : textures.front().size;
    glGenTextures(1, &m_textures);
    glBindTexture(GL_TEXTURE_2D_ARRAY, m_textures);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size.x, size.y, static_cast<GLsizei>(textures.size() + 1), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const std::vector<std::uint8_t> white(static_cast<std::size_t>(size.x) * size.y * 4, 255);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t layer = 0; layer <= textures.size(); ++layer) {
        glm::ivec2 read{0};
        int channels = 0;
        stbi_uc* pixels =
            layer ? stbi_load(textures[layer - 1].file.string().c_str(), &read.x, &read.y, &channels, 4) : nullptr;
        if (layer && (!pixels || read != size))
            std::fprintf(stderr, "patrol: the texture %s cannot be drawn (%s); it is drawn white\n",
                         textures[layer - 1].file.string().c_str(),
                         pixels ? "its size changed" : stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
        const bool drawn = pixels && read == size;
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(layer), size.x, size.y, 1, GL_RGBA,
                        GL_UNSIGNED_BYTE, drawn ? pixels : white.data());
        if (pixels) stbi_image_free(pixels);
    }
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glGenTextures(1, &m_shadowMap);
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowTexels, shadowTexels, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m_shadowFramebuffer);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowMap, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(bound));
}

SceneRenderer::~SceneRenderer() {
    for (GpuMesh& mesh : m_shapes)
        releaseMesh(mesh);
    for (auto& [key, entry] : m_groundMeshes)
        releaseMesh(entry.first);
    for (auto& [name, meshes] : m_models)
        for (GpuMesh& mesh : meshes.nodes)
            if (mesh.vertexArray) releaseMesh(mesh);
    glDeleteFramebuffers(1, &m_shadowFramebuffer);
    glDeleteTextures(1, &m_shadowMap);
    glDeleteTextures(1, &m_textures);
    glDeleteBuffers(static_cast<GLsizei>(std::size(m_instanceBuffers)), m_instanceBuffers);
    glDeleteVertexArrays(1, &m_skyArray);
    glDeleteProgram(m_solidProgram);
    glDeleteProgram(m_litSolidProgram);
    glDeleteProgram(m_shadowProgram);
    glDeleteProgram(m_skyProgram);
}

void SceneRenderer::addItem(const GpuMesh& mesh, const glm::mat4& model, std::string_view material,
                            const View& view) {
    const bool solidShape = &mesh >= std::begin(m_shapes) && &mesh < std::end(m_shapes);
    const glm::vec3 centre = model * glm::vec4((mesh.lowest + mesh.highest) * 0.5f, 1.0f);
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    const float radius = glm::length(mesh.highest - mesh.lowest) * 0.5f * scale;
    const float distance = glm::length(view.eye - centre);
    // Far things are hidden by the haze, and small ones long before: a street light 240 m off is a
    // few pixels of haze.
    if (distance > drawDistance + radius || distance > smallThingsVanish * radius) return;
    // From inside a solid shape, or a hand's breadth from it (the officer's own arms, seen through
    // his eyes), nothing of it shows; a mesh (a car, a block of the town) is seen from within.
    const float margin = 0.15f; // metres
    if (solidShape && distance < radius + margin) {
        const glm::vec3 local = glm::inverse(model) * glm::vec4(view.eye, 1.0f);
        bool around = true;
        for (int axis = 0; axis < 3 && around; ++axis) {
            const float extent = glm::length(glm::vec3(model[axis]));
            const float middle = (mesh.lowest[axis] + mesh.highest[axis]) * 0.5f;
            const float half = (mesh.highest[axis] - mesh.lowest[axis]) * 0.5f;
            around = std::fabs(local[axis] - middle) * extent < half * extent + margin;
        }
        if (around) return;
    }
    const Looks::Colour& colour = m_looks.colour(material);
    glm::vec4 surface = surfaceOf(m_looks, material, true);
    m_items.push_back({&mesh, model, colour.rgba, surface, glm::vec4(centre, radius), 0.0f});
}

void SceneRenderer::addCapsule(const glm::mat4& model, float radius, float length, std::string_view material,
                               const View& view) {
    // A capsule along its own y: a cylinder between two half-buried spheres.
    const float straight = std::max(length - 2.0f * radius, 0.0f);
    const float diameter = 2.0f * radius;
    addItem(shape(Shape::Cylinder), model * glm::scale(glm::mat4(1.0f), glm::vec3(diameter, straight, diameter)),
            material, view);
    for (float end : {-0.5f, 0.5f})
        addItem(shape(Shape::Sphere),
                glm::scale(glm::translate(model, glm::vec3(0.0f, end * straight, 0.0f)), glm::vec3(diameter)),
                material, view);
}

const GpuMesh& SceneRenderer::meshOf(const MeshCollider& collider) {
    auto [entry, added] = m_groundMeshes.try_emplace({&collider, collider.object().sceneLoad()});
    entry->second.second = true;
    if (!added) return entry->second.first;
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    const auto& points = collider.vertices;
    const auto& triangles = collider.triangles;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const auto valid = [&](std::int32_t index) {
            return index >= 0 && static_cast<std::size_t>(index) < points.size();
        };
        if (!valid(triangles[i]) || !valid(triangles[i + 1]) || !valid(triangles[i + 2])) continue;
        const glm::vec3 a = points[triangles[i]], b = points[triangles[i + 1]], c = points[triangles[i + 2]];
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const glm::vec3 n = glm::length(cross) > 0.0f ? glm::normalize(cross) : glm::vec3(0, 1, 0);
        for (const glm::vec3& p : {a, b, c}) {
            indices.push_back(static_cast<std::uint32_t>(vertices.size()));
            vertices.push_back({p, n, {255, 255, 255, 255}, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f)});
        }
    }
    entry->second.first = uploadMesh(vertices, indices);
    return entry->second.first;
}

SceneRenderer::ModelMeshes& SceneRenderer::meshesOf(std::string_view name, const MeshModel& model) {
    auto found = m_models.find(name);
    if (found != m_models.end()) return found->second;
    ModelMeshes meshes;
    for (std::size_t node = 0; node < model.nodes.size(); ++node) {
        std::vector<MeshVertex> vertices;
        std::vector<std::uint32_t> indices;
        modelNodeMesh(model, node, m_looks, vertices, indices);
        meshes.nodes.push_back(indices.empty() ? GpuMesh{} : uploadMesh(vertices, indices));
        meshes.nodes.back().oneSided = true;
        const std::string_view nodeName = model.nodes[node].name;
        meshes.wheels.push_back(nodeName.starts_with("WheelFront") ? Wheel::Steered
                                : nodeName.starts_with("Wheel")    ? Wheel::Rolling
                                                                   : Wheel::None);
        meshes.brakeLights.push_back(nodeName == "BrakeLights");
    }
    model.pose(nullptr, 0.0f, meshes.rest);
    return m_models.emplace(std::string(name), std::move(meshes)).first->second;
}

void SceneRenderer::addModel(const SceneObject& object, const MeshModel& model, std::string_view name,
                             const glm::mat4& placed, std::string_view material,
                             double sceneSeconds, const View& view) {
    ModelMeshes& meshes = meshesOf(name, model);
    const Animator* animator = object.getComponent<Animator>();
    if (!animator) {
        for (std::size_t node = 0; node < meshes.nodes.size(); ++node)
            if (meshes.nodes[node].vertexArray && !meshes.brakeLights[node])
                addItem(meshes.nodes[node], placed * meshes.rest[node], material, view);
        return;
    }
    // A model with clips plays the one its animator's state names, by the scene's time.
    const MeshModel::Clip* clip = nullptr;
    if (!model.clips.empty() && animator->enabled()) {
        const int state = animator->integer("AnimState");
        if (state >= 0 && static_cast<std::size_t>(state) < clipOfAnimState.size())
            clip = model.clip(clipOfAnimState[static_cast<std::size_t>(state)]);
        if (!clip) clip = model.clip(clipOfAnimState[0]);
    }
    model.pose(clip, static_cast<float>(sceneSeconds), m_pose);
    // A car's wheels roll and its front wheels steer as its controller tells the animator; its
    // brake lights show while it brakes.
    const glm::mat4 roll =
        glm::rotate(glm::mat4(1.0f), glm::radians(float(animator->integer("WheelRoll"))), glm::vec3(1, 0, 0));
    const glm::mat4 steer = glm::rotate(glm::mat4(1.0f), glm::radians(float(animator->integer("WheelSteer"))),
                                        glm::vec3(0, 1, 0));
    const bool braking = animator->integer("Braking") != 0;
    for (std::size_t node = 0; node < meshes.nodes.size(); ++node) {
        if (!meshes.nodes[node].vertexArray || (meshes.brakeLights[node] && !braking)) continue;
        glm::mat4 at = m_pose[node];
        if (meshes.wheels[node] != Wheel::None) at = at * (meshes.wheels[node] == Wheel::Steered ? steer * roll : roll);
        addItem(meshes.nodes[node], placed * at, material, view);
    }
}

void SceneRenderer::collect(const SceneObject& object, const View& view, const Options& options,
                            double sceneSeconds) {
    if (onTheScreen(object)) return;
    const Renderer* renderer = object.getComponent<Renderer>();
    if (renderer && !renderer->enabled()) return;
    const std::string_view base =
        renderer ? (renderer->materials.empty() ? std::string_view() : renderer->materials.front().name)
                 : std::string_view("Collider");
    const glm::mat4 model = objectMatrix(object);

    if (!renderer || renderer->drawColliders) {
        const glm::vec3 scale = worldScale(object);
        for (const auto& component : object.components()) {
            const auto* collider = dynamic_cast<const Collider*>(component);
            if (!collider || !collider->enabled()) continue;
            if (collider->isTrigger && !options.showTriggers) continue;
            const std::string_view material = collider->isTrigger ? std::string_view("Trigger") : base;
            if (const auto* box = dynamic_cast<const BoxCollider*>(collider))
                addItem(shape(Shape::Box), glm::scale(glm::translate(model, box->center), box->size), material,
                        view);
            else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
                // The radius follows the largest axis of the object's scale.
                const float largest = std::max({scale.x, scale.y, scale.z});
                const glm::mat4 unscaled = glm::scale(model, 1.0f / scale);
                addItem(shape(Shape::Sphere),
                        glm::scale(glm::translate(unscaled, sphere->center * scale),
                                   glm::vec3(2.0f * sphere->radius * largest)),
                        material, view);
            } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
                glm::mat4 along = glm::translate(model, capsule->center);
                if (capsule->direction == 0)
                    along = glm::rotate(along, glm::half_pi<float>(), glm::vec3(0, 0, 1));
                else if (capsule->direction == 2)
                    along = glm::rotate(along, glm::half_pi<float>(), glm::vec3(1, 0, 0));
                addCapsule(along, capsule->radius, capsule->height, material, view);
            } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(collider))
                addItem(meshOf(*mesh), model, material, view);
        }
    }
    if (!renderer) return;
    auto addShapes = [&](const std::vector<VisualShape>& shapes) {
        for (const VisualShape& part : shapes) {
            const std::string_view material = part.material.empty() ? base : std::string_view(part.material);
            const glm::vec3 angles = glm::radians(part.rotation);
            const glm::mat4 placed =
                glm::translate(model, part.center) * glm::eulerAngleYXZ(angles.y, angles.x, angles.z);
            switch (part.shape) {
            case VisualShape::Kind::Box:
                addItem(shape(Shape::Box), glm::scale(placed, part.size), material, view);
                break;
            case VisualShape::Kind::Sphere:
                addItem(shape(Shape::Sphere), glm::scale(placed, glm::vec3(part.size.x)), material, view);
                break;
            case VisualShape::Kind::Cylinder:
                addItem(shape(Shape::Cylinder), glm::scale(placed, glm::vec3(part.size.x, part.size.y, part.size.x)),
                        material, view);
                break;
            case VisualShape::Kind::Capsule:
                addCapsule(placed, part.size.x * 0.5f, part.size.y, material, view);
                break;
            }
        }
    };
    if (!renderer->model.empty()) {
        if (const std::vector<VisualShape>* shapes = m_looks.model(renderer->model))
            addShapes(*shapes);
        else if (const MeshModel* mesh = m_looks.meshModel(renderer->model))
            addModel(object, *mesh, renderer->model, model, base, sceneSeconds, view);
    }
    addShapes(renderer->shapes);
}

glm::mat4 SceneRenderer::sunViewProjection(const View& view) const {
    // Centred ahead of the eye, and moved only in whole texels, so shadow edges stay put as the
    // view turns and moves.
    const float half = shadowArea * 0.5f, depth = 400.0f;
    const glm::vec3 focus = view.eye + view.forward * shadowFocus;
    const glm::mat4 look = glm::lookAt(glm::vec3(0.0f), sunDirection, glm::vec3(0.0f, 0.0f, 1.0f));
    glm::vec3 centre = look * glm::vec4(focus, 1.0f);
    const float texel = shadowArea / shadowTexels;
    centre.x = std::round(centre.x / texel) * texel;
    centre.y = std::round(centre.y / texel) * texel;
    const glm::mat4 projection =
        glm::ortho(centre.x - half, centre.x + half, centre.y - half, centre.y + half, -centre.z - depth * 0.5f,
                   -centre.z + depth * 0.5f);
    return projection * look;
}

void SceneRenderer::drawItems(const std::vector<const Item*>& items, bool faceCulling) {
    m_instances.clear();
    for (const Item* item : items) {
        MeshInstance instance;
        std::copy_n(glm::value_ptr(item->model), 16, instance.model);
        instance.colour = item->colour;
        instance.surface = item->surface;
        m_instances.push_back(instance);
    }
    // Each pass's instances in a buffer of their own, not one the driver may still be drawing from:
    // refilling that one would wait for it.
    m_nextInstanceBuffer = (m_nextInstanceBuffer + 1) % std::size(m_instanceBuffers);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffers[m_nextInstanceBuffer]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instances.size() * sizeof(MeshInstance)),
                 m_instances.data(), GL_STREAM_DRAW);
    // The view matrix mirrors the scene's axes (LiveCamera.h), which turns a face wound about its
    // outward normal clockwise on the screen: the faces culled are OpenGL's front faces.
    glCullFace(GL_FRONT);
    for (std::size_t first = 0; first < items.size();) {
        std::size_t end = first + 1;
        while (end < items.size() && items[end]->mesh == items[first]->mesh)
            ++end;
        const GpuMesh& mesh = *items[first]->mesh;
        if (faceCulling && mesh.oneSided)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        glBindVertexArray(mesh.vertexArray);
        pointInstanceAttributes(first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indices, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(end - first));
        ++m_drawCalls;
        first = end;
    }
    glDisable(GL_CULL_FACE);
}

void SceneRenderer::drawShadows(const glm::mat4& sun) {
    const std::array<glm::vec4, 6> planes = planesOf(sun);
    m_drawn.clear();
    for (const Item& item : m_items) {
        const float height = (item.mesh->highest.y - item.mesh->lowest.y) * glm::length(glm::vec3(item.model[1]));
        if (item.colour.a >= 1.0f && height >= flatterThanCasts && inside(planes, item.bounds))
            m_drawn.push_back(&item);
    }
    // A frame with nothing to cast (the menus) leaves a map that is already clear as it is.
    if (m_drawn.empty() && m_shadowMapClear) return;
    glViewport(0, 0, shadowTexels, shadowTexels);
    glClear(GL_DEPTH_BUFFER_BIT);
    m_shadowMapClear = m_drawn.empty();
    if (m_drawn.empty()) return;
    // The map's outermost texels stay clear (far): a lookup outside the map meets them.
    glViewport(1, 1, shadowTexels - 2, shadowTexels - 2);
    glUseProgram(m_shadowProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_shadowProgram, "viewProjection"), 1, GL_FALSE, glm::value_ptr(sun));
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    // Closed meshes cast with their faces turned from the sun only (the sun's view is not mirrored,
    // so the faces culled are those facing it): half the texels to fill, and a lit face is never
    // behind its own depth in the map.
    drawItems(m_drawn, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::drawSky(const glm::mat4& viewProjection, const View& view) {
    // Under everything, without the depth test (which a software rasterizer makes dear here), and
    // only down to a little under the horizon: below it the ground covers the view, or the haze's
    // colour the frame was cleared to stands in for it.
    glm::vec3 level(view.forward.x, 0.0f, view.forward.z);
    float bottom = -1.0f;
    if (glm::length(level) > 1e-3f) {
        const glm::vec4 horizon = viewProjection * glm::vec4(view.eye + glm::normalize(level) * 1000.0f, 1.0f);
        if (horizon.w > 0.0f) bottom = std::clamp(horizon.y / horizon.w - skyBelowHorizon, -1.0f, 1.0f);
    }
    if (bottom >= 1.0f) return;
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(m_skyProgram);
    glUniform1f(glGetUniformLocation(m_skyProgram, "bottom"), bottom);
    glUniformMatrix4fv(glGetUniformLocation(m_skyProgram, "inverseViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(glm::inverse(viewProjection)));
    setVec3(m_skyProgram, "eye", view.eye);
    setVec3(m_skyProgram, "horizon", horizonColour);
    setVec3(m_skyProgram, "zenith", zenithColour);
    setVec3(m_skyProgram, "sunDirection", sunDirection);
    glBindVertexArray(m_skyArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    ++m_drawCalls;
}

void SceneRenderer::draw(Runtime& runtime, const View& view, glm::ivec2 viewport, const Options& options) {
    m_items.clear();
    m_lights.clear();
    m_drawCalls = 0;
    const double sceneSeconds = runtime.clock().timeSinceSceneLoad();
    for (auto& [key, entry] : m_groundMeshes)
        entry.second = false;
    runtime.forEachObject([&](SceneObject& object) {
        if (!object.activeInHierarchy()) return;
        collect(object, view, options, sceneSeconds);
        if (const Light* light = object.getComponent<Light>(); light && light->enabled() && light->range > 0.0f)
            m_lights.push_back(
                {object.position(), glm::vec3(m_looks.colour(light->color).rgba) * light->intensity, light->range});
    });
    for (auto it = m_groundMeshes.begin(); it != m_groundMeshes.end();)
        if (!it->second.second) {
            releaseMesh(it->second.first);
            it = m_groundMeshes.erase(it);
        } else
            ++it;
    // The lights nearest the eye, as many as a frame takes.
    std::sort(m_lights.begin(), m_lights.end(), [&](const Lamp& a, const Lamp& b) {
        return glm::length(a.position - view.eye) - a.range < glm::length(b.position - view.eye) - b.range;
    });
    if (m_lights.size() > lightsAtOnce) m_lights.resize(lightsAtOnce);
    // Opaque solids first, those of one mesh together, the meshes nearest the eye first (what they
    // hide is then never shaded); see-through ones (glows, glass) after them.
    m_nearest.clear();
    for (const Item& item : m_items) {
        const float reach = glm::length(glm::vec3(item.bounds) - view.eye) - item.bounds.w;
        auto [at, added] = m_nearest.try_emplace(item.mesh, reach);
        if (!added) at->second = std::min(at->second, reach);
    }
    for (Item& item : m_items)
        item.order = m_nearest[item.mesh] + (item.colour.a < 1.0f ? seeThroughLater : 0.0f);
    std::stable_sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
        return a.order != b.order ? a.order < b.order : a.mesh < b.mesh;
    });

    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    const glm::mat4 sun = sunViewProjection(view);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFramebuffer);
    drawShadows(sun);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(target));

    glViewport(0, 0, viewport.x, viewport.y);
    glClearColor(horizonColour.r, horizonColour.g, horizonColour.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float aspect = viewport.y > 0 ? float(viewport.x) / float(viewport.y) : 1.0f;
    const glm::mat4 viewProjection = view.projection(aspect) * view.viewMatrix();

    drawSky(viewProjection, view);
    const std::array<glm::vec4, 6> planes = planesOf(viewProjection);
    m_drawn.clear();
    for (const Item& item : m_items)
        if (inside(planes, item.bounds)) m_drawn.push_back(&item);
    m_solidsDrawn = m_drawn.size();

    const unsigned program = m_lights.empty() ? m_solidProgram : m_litSolidProgram;
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    // Depth maps hold -1..1 as 0..1, and the sun's view lies within the map's clear edge: the same
    // step takes a world point to its place in the map.
    const float across = 0.5f * float(shadowTexels - 2) / float(shadowTexels);
    const glm::mat4 toMap =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(across, across, 0.5f));
    glUniformMatrix4fv(glGetUniformLocation(program, "shadowMatrix"), 1, GL_FALSE, glm::value_ptr(toMap * sun));
    setVec3(program, "eye", view.eye);
    setVec3(program, "sunDirection", sunDirection);
    setVec3(program, "sunLight", sunLight);
    setVec3(program, "skyLight", skyLight);
    setVec3(program, "groundLight", groundLight);
    setVec3(program, "fogColour", horizonColour);
    glUniform1f(glGetUniformLocation(program, "fogDensity"), 1.0f / (halfHaze * halfHaze));
    if (!m_lights.empty()) {
        glm::vec4 places[lightsAtOnce]{};
        glm::vec3 colours[lightsAtOnce]{};
        for (std::size_t i = 0; i < m_lights.size(); ++i) {
            places[i] = glm::vec4(m_lights[i].position, 1.0f / (m_lights[i].range * m_lights[i].range));
            colours[i] = m_lights[i].colour;
        }
        glUniform1i(glGetUniformLocation(program, "lightCount"), static_cast<GLint>(m_lights.size()));
        glUniform4fv(glGetUniformLocation(program, "lightPlaces"), lightsAtOnce, glm::value_ptr(places[0]));
        glUniform3fv(glGetUniformLocation(program, "lightColours"), lightsAtOnce, glm::value_ptr(colours[0]));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, m_textures);
    glUniform1i(glGetUniformLocation(program, "textures"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_shadowMap);
    glUniform1i(glGetUniformLocation(program, "shadowMap"), 1);
    glActiveTexture(GL_TEXTURE0);

    const auto firstSeeThrough = std::find_if(m_drawn.begin(), m_drawn.end(),
                                              [](const Item* item) { return item->colour.a < 1.0f; });
    const std::vector<const Item*> seeThrough(firstSeeThrough, m_drawn.end());
    m_drawn.erase(firstSeeThrough, m_drawn.end());
    drawItems(m_drawn, true);
    if (!seeThrough.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawItems(seeThrough, true);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

} // namespace patrol

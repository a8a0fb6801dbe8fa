/*
 * Draws the world in OpenGL as plainly coloured solids under a sky. Each frame draw() walks the
 * active objects, and collect() turns their shapes and colliders into a list of solids, each a
 * mesh with a matrix and a colour; then the sky, the opaque solids and the see-through ones are
 * drawn in that order. Boxes, spheres and cylinders share three unit meshes made in the
 * constructor, while mesh colliders get buffers of their own, cached between frames and freed
 * after a frame that does not use them. Constructor, draw() and destructor all make OpenGL calls,
 * so the same context must be current for them.
 */
#include "desktop/SceneRenderer.h"

#include "engine/Looks.h"
#include "platform/components/BoxCollider.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/Layout.h"
#include "platform/components/MeshCollider.h"
#include "platform/components/Renderer.h"
#include "platform/components/SphereCollider.h"
#include "platform/object/Runtime.h"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <string>

namespace patrol {

namespace {

// Light from above, a little from behind and to the left, like a morning sun.
const glm::vec3 sunDirection = glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f));
// Serves as clear colour, as the sky's lower colour and as fog, so that distant solids fade into
// the sky behind them.
const glm::vec3 horizonColour{0.78f, 0.85f, 0.92f};
const glm::vec3 zenithColour{0.30f, 0.50f, 0.82f};

// Locations 0 and 1 must match the attributes set in upload(). The inverse transpose keeps normals
// at right angles to their faces when a solid is scaled unevenly, as a flat, wide box is.
const char* const solidVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 viewProjection;
uniform mat4 model;
out vec3 worldPosition;
out vec3 worldNormal;
void main() {
    vec4 world = model * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = mat3(transpose(inverse(model))) * normal;
    gl_Position = viewProjection * world;
}
)";

// Light runs from 0.42 on faces turned from the sun to 1.0 on faces square to it. Fog grows with
// the square of the distance: about 5 percent at 100 metres and 63 percent at 420. Unlit solids
// skip the light but not the fog, and alpha passes through unchanged.
const char* const solidFragmentShader = R"(#version 330 core
in vec3 worldPosition;
in vec3 worldNormal;
uniform vec4 colour;
uniform bool unlit;
uniform vec3 eye;
uniform vec3 sunDirection;
uniform vec3 fogColour;
out vec4 fragment;
void main() {
    // Lit on whichever side faces the eye, so that no winding or mirroring can darken a face.
    vec3 n = faceforward(normalize(worldNormal), worldPosition - eye, normalize(worldNormal));
    float light = unlit ? 1.0 : 0.42 + 0.58 * max(dot(n, -sunDirection), 0.0);
    vec3 lit = colour.rgb * light;
    float distance = length(worldPosition - eye);
    float fog = 1.0 - exp(-pow(distance / 420.0, 2.0));
    fragment = vec4(mix(lit, fogColour, fog), colour.a);
}
)";

// Needs no vertex buffer: the vertex number gives the corners (-1, -1), (3, -1) and (-1, 3), one
// triangle large enough to cover the whole screen.
const char* const skyVertexShader = R"(#version 330 core
out vec2 ndc;
void main() {
    ndc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(ndc, 0.9999, 1.0);
}
)";

// Takes each pixel's place on the near and far planes back into the world; the line between them
// is the view direction. Below the horizon `up` is 0 and the colour stays the horizon's. The power
// of 600 keeps the sun small: its glow is about 0.69 at 2 degrees from the centre and 0.1 at 5.
const char* const skyFragmentShader = R"(#version 330 core
in vec2 ndc;
uniform mat4 inverseViewProjection;
uniform vec3 horizon;
uniform vec3 zenith;
uniform vec3 sunDirection;
out vec4 fragment;
void main() {
    vec4 far = inverseViewProjection * vec4(ndc, 1.0, 1.0);
    vec4 near = inverseViewProjection * vec4(ndc, -1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - near.xyz / near.w);
    float up = clamp(direction.y, 0.0, 1.0);
    vec3 sky = mix(horizon, zenith, pow(up, 0.6));
    float sun = pow(max(dot(direction, -sunDirection), 0.0), 600.0);
    fragment = vec4(sky + vec3(1.0, 0.95, 0.8) * sun, 1.0);
}
)";

unsigned compile(GLenum kind, const char* source) {
    const unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Builds a program that the caller owns. OpenGL only marks an attached shader for deletion, so the
// two can be deleted here and go away with the program.
unsigned link(const char* vertex, const char* fragment) {
    const unsigned program = glCreateProgram();
    const unsigned v = compile(GL_VERTEX_SHADER, vertex), f = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    return program;
}

// Copied to the GPU as it lies in memory, so upload() must describe any change of fields to
// OpenGL.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// Makes new names and writes them into the two references; the caller must delete them. The vertex
// array remembers the buffer and both attributes, so drawing needs only that array bound.
void upload(unsigned& vertexArray, unsigned& buffer, const std::vector<Vertex>& vertices) {
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // With a buffer bound the last argument is an offset into it, so null means the start of each
    // vertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glBindVertexArray(0);
}

// The unit solids, as triangle lists: a cube of edge 1, a sphere and a cylinder (along y) of
// diameter 1, all centred on the origin.
std::vector<Vertex> unitBox() {
    std::vector<Vertex> out;
    // Six faces of two triangles make 36 vertices. `u` and `v` lie along the other two axes: for
    // axis 0 they are y and z. Corners are not shared between faces, which gives each face its own
    // flat normal.
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = side;
            glm::vec3 u(0.0f), v(0.0f);
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            const glm::vec3 c = n * 0.5f;
            const glm::vec3 corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
            // Both triangles share the diagonal from corner 0 to corner 2. Opposite faces come out
            // with opposite winding, so these meshes need face culling switched off, as draw()
            // does.
            for (int i : {0, 1, 2, 0, 2, 3})
                out.push_back({corners[i], n});
        }
    return out;
}

std::vector<Vertex> unitSphere() {
    std::vector<Vertex> out;
    const int rings = 12, segments = 18;
    // Takes fractions from 0 to 1: `ring` from the top pole to the bottom one, `segment` once
    // around y. On a sphere about the origin the normal is the direction of the point itself.
    auto at = [](float ring, float segment) {
        const float theta = glm::pi<float>() * ring, phi = 2.0f * glm::pi<float>() * segment;
        const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        return Vertex{n * 0.5f, n};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Two triangles for each of the 12 by 18 patches, 1296 vertices in all. At the poles
            // one triangle of each pair shrinks to nothing, which draws harmlessly.
            const float r0 = float(r) / rings, r1 = float(r + 1) / rings;
            const float s0 = float(s) / segments, s1 = float(s + 1) / segments;
            for (const Vertex& v : {at(r0, s0), at(r1, s0), at(r1, s1), at(r0, s0), at(r1, s1), at(r0, s1)})
                out.push_back(v);
        }
    return out;
}

std::vector<Vertex> unitCylinder() {
    std::vector<Vertex> out;
    const int segments = 20;
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * glm::pi<float>() * s / segments,
                    a1 = 2.0f * glm::pi<float>() * (s + 1) / segments;
        // The side uses the outward directions as normals, so its 20 flat strips shade as a round
        // surface.
        const glm::vec3 n0(std::cos(a0), 0.0f, std::sin(a0)), n1(std::cos(a1), 0.0f, std::sin(a1));
        const glm::vec3 b0 = n0 * 0.5f - glm::vec3(0, 0.5f, 0), b1 = n1 * 0.5f - glm::vec3(0, 0.5f, 0);
        const glm::vec3 t0 = b0 + glm::vec3(0, 1, 0), t1 = b1 + glm::vec3(0, 1, 0);
        for (const Vertex& v :
             {Vertex{b0, n0}, Vertex{t0, n0}, Vertex{t1, n1}, Vertex{b0, n0}, Vertex{t1, n1}, Vertex{b1, n1}})
            out.push_back(v);
        // The caps repeat the rim's points with a straight up or down normal, which keeps the edge
        // sharp. Doubling y turns -0.5 and 0.5 into unit normals.
        for (float y : {-0.5f, 0.5f}) {
            const glm::vec3 n(0.0f, y * 2.0f, 0.0f);
            out.push_back({{0.0f, y, 0.0f}, n});
            out.push_back({glm::vec3(n0.x * 0.5f, y, n0.z * 0.5f), n});
            out.push_back({glm::vec3(n1.x * 0.5f, y, n1.z * 0.5f), n});
        }
    }
    return out;
}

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

} // namespace

SceneRenderer::SceneRenderer(const Looks& looks) : m_looks(looks) {
    m_solidProgram = link(solidVertexShader, solidFragmentShader);
    m_skyProgram = link(skyVertexShader, skyFragmentShader);
    // Stays empty, but a core profile context draws nothing without a vertex array bound.
    glGenVertexArrays(1, &m_skyArray);
    // Must follow the order of Mesh and have as many entries as its Count, because the enum's
    // values index the uploaded meshes.
    const std::vector<Vertex> shapes[] = {unitBox(), unitSphere(), unitCylinder()};
    for (int i = 0; i < static_cast<int>(Mesh::Count); ++i) {
        upload(m_meshes[i].vertexArray, m_meshes[i].buffer, shapes[i]);
        m_meshes[i].vertices = static_cast<int>(shapes[i].size());
    }
}

SceneRenderer::~SceneRenderer() {
    auto release = [](GpuMesh& mesh) {
        glDeleteBuffers(1, &mesh.buffer);
        glDeleteVertexArrays(1, &mesh.vertexArray);
    };
    for (GpuMesh& mesh : m_meshes)
        release(mesh);
    // Each entry pairs the mesh with the flag that tells whether the current frame used it.
    for (auto& [key, entry] : m_groundMeshes)
        release(entry.first);
    glDeleteVertexArrays(1, &m_skyArray);
    glDeleteProgram(m_solidProgram);
    glDeleteProgram(m_skyProgram);
}

// Adds one of the unit meshes to the frame's list. `model` must map the unit cube onto the solid's
// bounds, since the test below takes the solid to reach 0.5 from its origin on each axis.
void SceneRenderer::addSolid(const GpuMesh& mesh, const glm::mat4& model, std::string_view material,
                             const View& view) {
    // From inside a solid, or a hand's breadth from it (the officer's own head and cap, seen
    // through his eyes), nothing of it shows.
    const float margin = 0.15f; // metres
    const glm::vec3 local = glm::inverse(model) * glm::vec4(view.eye, 1.0f);
    bool around = true;
    for (int axis = 0; axis < 3 && around; ++axis) {
        // The length of a matrix column is the solid's size along that axis, which turns the local
        // distance back into metres. A head 0.2 wide is dropped when the eye is within 0.1 + 0.15
        // = 0.25 metres of its centre on all three axes; one axis outside is enough to keep it.
        // Round solids are tested by their box.
        const float extent = glm::length(glm::vec3(model[axis]));
        around = std::fabs(local[axis]) * extent < 0.5f * extent + margin;
    }
    if (around) return;
    const Looks::Colour& colour = m_looks.colour(material);
    // The mesh is kept by pointer, so it must stay in place until draw() has finished with the
    // list.
    m_solids.push_back({&mesh, model, colour.rgba, colour.unlit});
}

void SceneRenderer::addCapsule(const glm::mat4& model, float radius, float length, std::string_view material,
                               const View& view) {
    // A capsule along its own y: a cylinder between two half-buried spheres.
    const float straight = std::max(length - 2.0f * radius, 0.0f);
    // `length` includes the round ends: length 2 and radius 0.5 leave a cylinder of 1 with sphere
    // centres at -0.5 and 0.5, so the tip is at 1. A length shorter than the diameter leaves no
    // straight part, and both spheres fall together.
    const float diameter = 2.0f * radius;
    addSolid(m_meshes[static_cast<int>(Mesh::Cylinder)],
             model * glm::scale(glm::mat4(1.0f), glm::vec3(diameter, straight, diameter)), material, view);
    for (float end : {-0.5f, 0.5f})
        addSolid(
            m_meshes[static_cast<int>(Mesh::Sphere)],
            glm::scale(glm::translate(model, glm::vec3(0.0f, end * straight, 0.0f)), glm::vec3(diameter)),
            material, view);
}

// Gives the cached buffers of a mesh collider, building them the first time. Further entries may
// be added while m_solids points at earlier ones, so the container must not move its entries.
const SceneRenderer::GpuMesh& SceneRenderer::meshOf(const MeshCollider& collider) {
    // The scene load is part of the key, so a collider at the same address under another load gets
    // a mesh of its own.
    auto [entry, added] = m_groundMeshes.try_emplace({&collider, collider.object().sceneLoad()});
    // Set before the early return: draw() frees unmarked meshes, and this one is about to be
    // pointed at by a solid.
    entry->second.second = true;
    if (!added) return entry->second.first;
    std::vector<Vertex> vertices;
    const auto& points = collider.vertices;
    const auto& indices = collider.triangles;
    // Indices left over after the last full triple are ignored: 7 indices make two triangles.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const auto valid = [&](std::int32_t index) {
            return index >= 0 && static_cast<std::size_t>(index) < points.size();
        };
        // One index out of range drops its whole triangle and leaves the others.
        if (!valid(indices[i]) || !valid(indices[i + 1]) || !valid(indices[i + 2])) continue;
        const glm::vec3 a = points[indices[i]], b = points[indices[i + 1]], c = points[indices[i + 2]];
        // Each triangle gets its own three vertices and one flat normal. A triangle without area
        // has no direction to normalize, so it takes straight up instead of a division by zero.
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const glm::vec3 n = glm::length(cross) > 0.0f ? glm::normalize(cross) : glm::vec3(0, 1, 0);
        for (const glm::vec3& p : {a, b, c})
            vertices.push_back({p, n});
    }
    GpuMesh& mesh = entry->second.first;
    upload(mesh.vertexArray, mesh.buffer, vertices);
    mesh.vertices = static_cast<int>(vertices.size());
    return mesh;
}

// Adds all that one object shows. Its children are not visited here, since draw() calls this for
// each active object.
void SceneRenderer::collect(const SceneObject& object, const View& view, const Options& options) {
    if (onTheScreen(object)) return;
    const Renderer* renderer = object.getComponent<Renderer>();
    // A switched-off renderer hides the colliders as well, while an object with no renderer at all
    // still shows them.
    if (renderer && !renderer->enabled()) return;
    // The material for whatever names none of its own: the renderer's first material, an empty
    // name if it has none, or "Collider" for an object without a renderer.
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
                addSolid(m_meshes[static_cast<int>(Mesh::Box)],
                         glm::scale(glm::translate(model, box->center), box->size), material, view);
            else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
                // The radius follows the largest axis of the object's scale.
                const float largest = std::max({scale.x, scale.y, scale.z});
                // Takes the scale out of the matrix so that an uneven one cannot squash the ball.
                // With scale (1, 2, 3) and radius 0.5 the diameter is 2 * 0.5 * 3 = 3. The centre
                // must then be multiplied by the scale by hand, as the matrix no longer does it.
                const glm::mat4 unscaled = glm::scale(model, 1.0f / scale);
                addSolid(m_meshes[static_cast<int>(Mesh::Sphere)],
                         glm::scale(glm::translate(unscaled, sphere->center * scale),
                                    glm::vec3(2.0f * sphere->radius * largest)),
                         material, view);
            } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
                // addCapsule() builds along y, so direction 0 is turned onto x and 2 onto z; other
                // values stay on y. Which way round the turn goes does not matter, because both
                // ends are alike.
                glm::mat4 along = glm::translate(model, capsule->center);
                if (capsule->direction == 0)
                    along = glm::rotate(along, glm::half_pi<float>(), glm::vec3(0, 0, 1));
                else if (capsule->direction == 2)
                    along = glm::rotate(along, glm::half_pi<float>(), glm::vec3(1, 0, 0));
                addCapsule(along, capsule->radius, capsule->height, material, view);
            } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(collider)) {
                const Looks::Colour& colour = m_looks.colour(material);
                // Bypasses addSolid(), whose test for an eye inside fits only the unit meshes:
                // these vertices have their own size and place, and ground close to the eye has to
                // be seen.
                m_solids.push_back({&meshOf(*mesh), model, colour.rgba, colour.unlit});
            }
        }
    }
    if (!renderer) return;
    auto addShapes = [&](const std::vector<VisualShape>& shapes) {
        for (const VisualShape& shape : shapes) {
            const std::string_view material =
                shape.material.empty() ? base : std::string_view(shape.material);
            // Shape rotations are in degrees. In this order the turn about z comes first, then x,
            // then y, all within the object's own frame, whose scale applies to the shape as well.
            const glm::vec3 angles = glm::radians(shape.rotation);
            const glm::mat4 placed =
                glm::translate(model, shape.center) * glm::eulerAngleYXZ(angles.y, angles.x, angles.z);
            // What `size` means depends on the kind: three edges for a box, x as diameter for a
            // sphere, x as diameter and y as height for a cylinder. For a capsule x is the
            // diameter, halved into a radius, and y the whole length with its ends.
            switch (shape.shape) {
            case VisualShape::Kind::Box:
                addSolid(m_meshes[static_cast<int>(Mesh::Box)], glm::scale(placed, shape.size), material,
                         view);
                break;
            case VisualShape::Kind::Sphere:
                addSolid(m_meshes[static_cast<int>(Mesh::Sphere)],
                         glm::scale(placed, glm::vec3(shape.size.x)), material, view);
                break;
            case VisualShape::Kind::Cylinder:
                addSolid(m_meshes[static_cast<int>(Mesh::Cylinder)],
                         glm::scale(placed, glm::vec3(shape.size.x, shape.size.y, shape.size.x)), material,
                         view);
                break;
            case VisualShape::Kind::Capsule:
                addCapsule(placed, shape.size.x * 0.5f, shape.size.y, material, view);
                break;
            }
        }
    };
    // The named model's shapes come first and the renderer's own are added to them, not put in
    // their place. A name that Looks does not know adds nothing.
    if (!renderer->model.empty())
        if (const std::vector<VisualShape>* shapes = m_looks.model(renderer->model)) addShapes(*shapes);
    addShapes(renderer->shapes);
}

void SceneRenderer::draw(Runtime& runtime, const View& view, glm::ivec2 viewport, const Options& options) {
    m_solids.clear();
    // All marks are cleared before the walk and set again by meshOf(), so what is still unmarked
    // afterwards belongs to a collider that was not shown this frame.
    for (auto& [key, entry] : m_groundMeshes)
        entry.second = false;
    runtime.forEachObject([&](SceneObject& object) {
        if (object.activeInHierarchy()) collect(object, view, options);
    });
    // Must follow the collecting. A collider that shows up again later simply has its mesh
    // rebuilt.
    for (auto it = m_groundMeshes.begin(); it != m_groundMeshes.end();)
        if (!it->second.second) {
            glDeleteBuffers(1, &it->second.first.buffer);
            glDeleteVertexArrays(1, &it->second.first.vertexArray);
            it = m_groundMeshes.erase(it);
        } else
            ++it;

    glViewport(0, 0, viewport.x, viewport.y);
    glClearColor(horizonColour.r, horizonColour.g, horizonColour.b, 1.0f);
    // Clearing depth works only while depth writing is on, which the end of this method sees to
    // for the next frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A viewport without height gets an aspect of 1 instead of a division by zero.
    const float aspect = viewport.y > 0 ? float(viewport.x) / float(viewport.y) : 1.0f;
    const glm::mat4 viewProjection = view.projection(aspect) * view.viewMatrix();

    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The sky neither tests nor writes depth, so whatever is drawn after it covers it, however far
    // away.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(m_skyProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_skyProgram, "inverseViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(glm::inverse(viewProjection)));
    glUniform3fv(glGetUniformLocation(m_skyProgram, "horizon"), 1, glm::value_ptr(horizonColour));
    glUniform3fv(glGetUniformLocation(m_skyProgram, "zenith"), 1, glm::value_ptr(zenithColour));
    glUniform3fv(glGetUniformLocation(m_skyProgram, "sunDirection"), 1, glm::value_ptr(sunDirection));
    glBindVertexArray(m_skyArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(m_solidProgram);
    glUniformMatrix4fv(glGetUniformLocation(m_solidProgram, "viewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform3fv(glGetUniformLocation(m_solidProgram, "eye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(glGetUniformLocation(m_solidProgram, "sunDirection"), 1, glm::value_ptr(sunDirection));
    glUniform3fv(glGetUniformLocation(m_solidProgram, "fogColour"), 1, glm::value_ptr(horizonColour));
    // The locations are the same for all solids, so they are looked up once, before the loop.
    const int modelAt = glGetUniformLocation(m_solidProgram, "model");
    const int colourAt = glGetUniformLocation(m_solidProgram, "colour");
    const int unlitAt = glGetUniformLocation(m_solidProgram, "unlit");
    // Opaque solids first; see-through ones (glows, glass) after them, without hiding each other.
    std::stable_partition(m_solids.begin(), m_solids.end(),
                          [](const Solid& s) { return s.colour.a >= 1.0f; });
    for (const Solid& solid : m_solids) {
        // See-through solids are still hidden by opaque ones in front, but write no depth
        // themselves. They keep the order in which they were collected and are not sorted by
        // distance. Blending is not switched off again inside the loop, which is right only
        // because the partition puts all opaque solids first.
        const bool seeThrough = solid.colour.a < 1.0f;
        if (seeThrough) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else
            glDepthMask(GL_TRUE);
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(solid.model));
        glUniform4fv(colourAt, 1, glm::value_ptr(solid.colour));
        glUniform1i(unlitAt, solid.unlit ? 1 : 0);
        glBindVertexArray(solid.mesh->vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, solid.mesh->vertices);
    }
    // Leaves depth writing on and blending off, for the next clear and for whatever is drawn on
    // top.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // Counts what was drawn, so solids dropped because the eye was in or near them are not
    // included, and a capsule counts as up to three.
    m_solidsDrawn = m_solids.size();
}

} // namespace patrol

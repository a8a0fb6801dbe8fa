#include "desktop/Shaders.h"

#include <algorithm>
#include <epoxy/gl.h>
#include <vector>

namespace patrol {

namespace {

// Solids, drawn instanced and flat, a face in one colour and one normal (which also spares a
// software rasterizer most of its interpolation): each vertex has its own colour and surface (the
// texture's layer, 0 for plain white; 1 / metres a texture repeat covers; unlit; tinted). A tinted
// vertex takes the instance's colour and surface instead (a unit box in a material, a car's
// livery). Textures are laid on along the face's main axis in world metres, so surfaces need no
// texture coordinates and walls of one material join up. The face's light from the sky and the sun
// is worked out once a vertex; a pixel only looks up its texture and its shadow and fades into the
// haze, so that each costs a software rasterizer as little as it can.
const char* const solidVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 colour;
layout(location = 3) in vec4 surface;
layout(location = 4) in vec4 model0;
layout(location = 5) in vec4 model1;
layout(location = 6) in vec4 model2;
layout(location = 7) in vec4 model3;
layout(location = 8) in vec4 instanceColour;
layout(location = 9) in vec4 instanceSurface;
uniform mat4 viewProjection;
uniform mat4 shadowMatrix;
uniform vec3 eye;
uniform vec3 sunDirection;
uniform vec3 sunLight;
uniform vec3 skyLight;
uniform vec3 groundLight;
out vec3 toEye;
out vec2 textureAt;
out vec3 shadowPosition;
flat out vec4 baseColour;
flat out float layer;
flat out vec3 ambient;
flat out vec3 sunlit;
#ifdef POINT_LIGHTS
flat out vec3 worldNormal;
#endif
void main() {
    mat4 model = mat4(model0, model1, model2, model3);
    vec4 world = model * vec4(position, 1.0);
    mat3 m = mat3(model);
    // The cofactors of the model's axes turn normals as its inverse transpose does, up to length.
    vec3 n = normalize(mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * normal);
    toEye = eye - world.xyz;
    // Lit on whichever side faces the eye, so that no winding or mirroring can darken a face.
    if (dot(n, toEye) < 0.0) n = -n;
    bool tinted = surface.w > 0.5;
    vec4 own = tinted ? instanceSurface : surface;
    baseColour = tinted ? instanceColour : colour;
    layer = own.x;
    vec3 a = abs(n);
    vec2 plane = a.y >= max(a.x, a.z) ? world.xz : (a.x >= a.z ? vec2(world.z, -world.y) : vec2(world.x, -world.y));
    textureAt = plane * own.y;
    bool unlit = own.z > 0.5;
    ambient = unlit ? vec3(1.0) : mix(groundLight, skyLight, n.y * 0.5 + 0.5);
    sunlit = unlit ? vec3(0.0) : sunLight * max(dot(n, -sunDirection), 0.0);
#ifdef POINT_LIGHTS
    worldNormal = unlit ? vec3(0.0) : n;
#endif
    // Looked up a little off the surface, so that a face does not shade itself in the map's steps.
    shadowPosition = (shadowMatrix * vec4(world.xyz + n * 0.06, 1.0)).xyz;
    gl_Position = viewProjection * world;
}
)";

const char* const solidFragment = R"(
in vec3 toEye;
in vec2 textureAt;
in vec3 shadowPosition;
flat in vec4 baseColour;
flat in float layer;
flat in vec3 ambient;
flat in vec3 sunlit;
uniform sampler2DArray textures;
uniform sampler2DShadow shadowMap;
uniform vec3 fogColour;
uniform float fogDensity;
#ifdef POINT_LIGHTS
flat in vec3 worldNormal;
uniform vec3 eye;
uniform int lightCount;
uniform vec4 lightPlaces[POINT_LIGHTS];
uniform vec3 lightColours[POINT_LIGHTS];
#endif
out vec4 fragment;
void main() {
    // Layer 0 of the textures is plain white. Outside the sun's map the lookup meets its edge,
    // which is kept clear, so it is in the light.
    vec3 base = baseColour.rgb * texture(textures, vec3(textureAt, layer)).rgb;
    vec3 light = ambient + sunlit * texture(shadowMap, shadowPosition);
#ifdef POINT_LIGHTS
    vec3 worldPosition = eye - toEye;
    for (int i = 0; i < lightCount; ++i) {
        vec3 d = lightPlaces[i].xyz - worldPosition;
        float fall = max(1.0 - dot(d, d) * lightPlaces[i].w, 0.0);
        float facing = dot(worldNormal, worldNormal) > 0.0 ? 0.35 + 0.65 * max(dot(worldNormal, normalize(d)), 0.0) : 0.0;
        light += lightColours[i] * (fall * fall * facing);
    }
#endif
    float fog = 1.0 - exp2(-dot(toEye, toEye) * fogDensity);
    fragment = vec4(mix(base * light, fogColour, fog), baseColour.a);
}
)";

// The sun's depth map: the same instances, drawn from the sun.
const char* const shadowVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 4) in vec4 model0;
layout(location = 5) in vec4 model1;
layout(location = 6) in vec4 model2;
layout(location = 7) in vec4 model3;
uniform mat4 viewProjection;
void main() {
    gl_Position = viewProjection * (mat4(model0, model1, model2, model3) * vec4(position, 1.0));
}
)";

const char* const shadowFragment = R"(
void main() {
}
)";

// The sky: two triangles over the screen above the horizon (a software rasterizer walks a larger
// one slowly), from the horizon's colour to the zenith's by the height of the view's direction,
// with a small sun.
const char* const skyVertex = R"(
uniform mat4 inverseViewProjection;
uniform float bottom;
out vec4 farPoint;
void main() {
    // Corners 0 to 5: two triangles, from the screen's `bottom` to its top edge, across it.
    vec2 ndc = vec2(gl_VertexID == 1 || gl_VertexID >= 4 ? 1.0 : -1.0,
                    gl_VertexID == 2 || gl_VertexID == 3 || gl_VertexID == 5 ? 1.0 : bottom);
    // The far plane's point under this corner, in the world: interpolated as it is (homogeneous), it
    // is exact at every pixel between.
    farPoint = inverseViewProjection * vec4(ndc, 1.0, 1.0);
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

const char* const skyFragment = R"(
in vec4 farPoint;
uniform vec3 eye;
uniform vec3 horizon;
uniform vec3 zenith;
uniform vec3 sunDirection;
out vec4 fragment;
void main() {
    vec3 direction = normalize(farPoint.xyz / farPoint.w - eye);
    float up = clamp(direction.y, 0.0, 1.0);
    vec3 sky = mix(horizon, zenith, up * (2.0 - up));
    float sun = smoothstep(0.9990, 0.9996, dot(direction, -sunDirection));
    fragment = vec4(sky + vec3(1.0, 0.93, 0.75) * sun, 1.0);
}
)";

// The solids twice: a software rasterizer runs a loop's body even for no light at all, so frames
// without a lamp lit near the eye draw with the program that has no loop.
const ShaderProgramSource programs[] = {
    {"solid", "", solidVertex, solidFragment},
    {"lit-solid", "#define POINT_LIGHTS 4\n", solidVertex, solidFragment},
    {"shadow", "", shadowVertex, shadowFragment},
    {"sky", "", skyVertex, skyFragment},
};

unsigned compile(GLenum stage, const char* text, const ShaderProgramSource& source, std::string& error) {
    const std::string whole = shaderPreamble(buildsForGlslEs()) + source.defines + text;
    const char* pointer = whole.c_str();
    const unsigned shader = glCreateShader(stage);
    glShaderSource(shader, 1, &pointer, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string("the ") + source.name + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
            " shader does not compile: " + log.data();
    glDeleteShader(shader);
    return 0;
}

} // namespace

std::span<const ShaderProgramSource> sceneShaders() {
    return programs;
}

const ShaderProgramSource& sceneShader(std::string_view name) {
    for (const ShaderProgramSource& program : programs)
        if (name == program.name) return program;
    return programs[0];
}

bool buildsForGlslEs() {
#ifdef PATROL_GLSL_ES
    return true;
#else
    return false;
#endif
}

std::string shaderPreamble(bool es) {
    if (!es) return "#version 330 core\n";
    return "#version 300 es\n"
           "precision highp float;\n"
           "precision highp int;\n"
           "precision highp sampler2DArray;\n"
           "precision highp sampler2DShadow;\n";
}

unsigned linkShaderProgram(const ShaderProgramSource& source, std::string& error) {
    const unsigned vertex = compile(GL_VERTEX_SHADER, source.vertex, source, error);
    const unsigned fragment = vertex ? compile(GL_FRAGMENT_SHADER, source.fragment, source, error) : 0;
    if (!fragment) {
        if (vertex) glDeleteShader(vertex);
        return 0;
    }
    const unsigned program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetProgramInfoLog(program, length, nullptr, log.data());
    error = std::string("the ") + source.name + " shaders do not link: " + log.data();
    glDeleteProgram(program);
    return 0;
}

} // namespace patrol

#pragma once

#include <span>
#include <string>

namespace patrol {

// The 3D view's shader programs. Their text is GLSL that compiles both as desktop GLSL 3.30 and
// as GLSL ES 3.00 (WebGL2): the version line and the ES precision lines are put before it when
// the build chooses (PATROL_GLSL_ES), so one text serves the window and the browser.
struct ShaderProgramSource {
    const char* name;
    const char* defines; // lines after the preamble that choose a variant of the text
    const char* vertex;
    const char* fragment;
};

// The programs the renderer links, by name: "solid", "lit-solid" (with the scene's lights), "shadow",
// "sky".
std::span<const ShaderProgramSource> sceneShaders();
const ShaderProgramSource& sceneShader(std::string_view name);

// The lines put before every shader's text in this build; `es` picks GLSL ES 3.00's.
std::string shaderPreamble(bool es);
bool buildsForGlslEs();

// Compiles and links a program in the current OpenGL context; 0 with `error` naming the program,
// the stage and the driver's log when it does not compile or link.
unsigned linkShaderProgram(const ShaderProgramSource& source, std::string& error);

} // namespace patrol

#pragma once

#include "desktop/DesktopModule.h"
#include "desktop/GlWindow.h"
#include "desktop/WorldPainter.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace patrol {

class EditorMode;
class HeadlessHost;
class Looks;
class World;

// Pictures of a world without a screen: a hidden window on SDL's offscreen driver (unless the
// environment names another) and a framebuffer of the picture's size, drawn by the same painter
// as the window.
class Offscreen final : public PictureTaker {
public:
    // Nothing, with `error` saying why, when no OpenGL 3.3 context can be had.
    static std::unique_ptr<Offscreen> open(glm::ivec2 size, const Looks& looks, std::string& error);
    ~Offscreen() override;

    glm::ivec2 size() const { return m_size; }
    // Paints the world, with the window's own controls for what the game reads, and reads the
    // picture back: rows from the top, 4 bytes (RGBA) a pixel.
    std::vector<std::uint8_t> picture(World& world, HeadlessHost& headless);
    // Paints the world into a PNG file; false with `error` if the file cannot be written.
    bool shoot(World& world, HeadlessHost& headless, const std::filesystem::path& file,
               std::string& error) override;
    void showEditor(const LevelEditing& editing) override;
    WorldPainter& painter() { return *m_painter; }
    const GlWindow& window() const { return *m_window; }

private:
    Offscreen() = default;

    glm::ivec2 m_size{0};
    const Looks* m_looks = nullptr;
    std::unique_ptr<GlWindow> m_window;
    std::unique_ptr<WorldPainter> m_painter;
    std::unique_ptr<EditorMode> m_editor; // drawn over the view when the pictures show it
    unsigned m_framebuffer = 0, m_colour = 0, m_depth = 0;
};

// Writes RGBA rows, top first, as a PNG file.
bool writePng(const std::filesystem::path& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba,
              std::string& error);

} // namespace patrol

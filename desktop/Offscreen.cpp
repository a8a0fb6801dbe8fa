/*
 * Draws a world into a framebuffer of a hidden window and returns the pixels as RGBA rows, or
 * writes them to a PNG file. Opening creates the window first, because the framebuffer and the
 * painter need its OpenGL context. A picture is one painted frame of the game until an editor is
 * attached; after that it is the last of several frames with the editor's panels on top.
 */
#include "desktop/Offscreen.h"

#include "desktop/EditorMode.h"
#include "engine/HeadlessHost.h"
#include "engine/World.h"
#include "scenario/PlayerActions.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

namespace patrol {

namespace {

// What a picture hands the editor for the player's actions: nobody clicks a picture.
class NoPlayer final : public PlayerActions {
public:
    void press(SceneObject&) override {}
    void slide(SceneObject&, float) override {}
    void axis(std::string_view, float) override {}
    void look(float, float) override {}
    void button(std::string_view, bool) override {}
    void scroll(float) override {}
    void closeAd(bool, bool) override {}
    void tapBanner(AdPosition) override {}
    void answerConsent(bool) override {}
    void applicationPaused(bool) override {}
    void frame(float) override {}
    std::string edit(const std::string&) override { return "a picture takes no input"; }
};

// Frames of the editor's panels drawn for a picture: the first lays them out and scrolls the tree
// to the picked object, the last is the one kept.
constexpr int editorFrames = 3;

} // namespace

std::unique_ptr<Offscreen> Offscreen::open(glm::ivec2 size, const Looks& looks, std::string& error) {
    // Bounds both sides before anything is allocated; the largest picture takes 8192 * 8192 * 4 =
    // 268435456 bytes when read back.
    if (size.x <= 0 || size.y <= 0 || size.x > 8192 || size.y > 8192) {
        error = "a picture of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
                " pixels cannot be drawn (from 1 x 1 to 8192 x 8192)";
        return nullptr;
    }
    preferOffscreenVideo();
    std::unique_ptr<Offscreen> offscreen(new Offscreen());
    offscreen->m_size = size;
    // Kept as a pointer and used again when an editor is attached, so the looks must outlive this
    // object.
    offscreen->m_looks = &looks;
    GlWindow::Options options;
    options.visible = false;
    options.vsync = false;
    options.size = size;
    offscreen->m_window = GlWindow::open(options, error);
    // A failed return destroys the half-built object; with no window the destructor skips the
    // OpenGL deletes.
    if (!offscreen->m_window) return nullptr;

    glGenFramebuffers(1, &offscreen->m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen->m_framebuffer);
    glGenRenderbuffers(1, &offscreen->m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, offscreen->m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offscreen->m_colour);
    glGenRenderbuffers(1, &offscreen->m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, offscreen->m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, offscreen->m_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the OpenGL driver cannot draw into a framebuffer of that size";
        return nullptr;
    }
    offscreen->m_painter = std::make_unique<WorldPainter>(looks);
    return offscreen;
}

// The editor goes before the painter whose panel font it was given. The OpenGL names are deleted
// here in the body, while the window member still exists.
Offscreen::~Offscreen() {
    m_editor.reset();
    m_painter.reset();
    if (m_window) {
        glDeleteRenderbuffers(1, &m_depth);
        glDeleteRenderbuffers(1, &m_colour);
        glDeleteFramebuffers(1, &m_framebuffer);
    }
}

std::vector<std::uint8_t> Offscreen::picture(World& world, HeadlessHost& headless) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // With the window's own controls a phone player would see, none of them held.
    InterfaceRenderer::Extras extras;
    const TouchControls controls =
        windowControls(world, headless.input(), headless.ads(), headless.consent(), glm::vec2(m_size));
    // `extras` only points at `controls`, which therefore has to live until painting is over; with
    // no controls to show the pointer stays null.
    if (!controls.controls().empty()) extras.touch = &controls;
    if (!m_editor) {
        m_painter->paint(world, headless, m_size, extras);
    } else {
        NoPlayer nobody;
        // Each pass is a complete frame, opened by the painter, drawn over by the editor and
        // finished; the pixels are read only after the last.
        for (int frame = 0; frame < editorFrames; ++frame) {
            const View view = m_painter->paintOpen(world, headless, m_size, extras, {}, m_editor->view(),
                                                   m_editor->showsGameInterface());
            m_editor->draw(world, nobody, view, glm::vec2(m_size));
            m_painter->finish();
        }
    }
    // The cast comes first so that the whole product is computed in `std::size_t`.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(m_size.x) * m_size.y * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_size.x, m_size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL reads bottom row first; pictures start at the top.
    const std::size_t stride = static_cast<std::size_t>(m_size.x) * 4;
    // Swaps rows from both ends towards the middle: with 5 rows, 0 trades with 4 and 1 with 3,
    // while row 2 stays put. A height of 1 swaps nothing.
    for (int y = 0; y < m_size.y / 2; ++y)
        std::swap_ranges(rows.begin() + y * stride, rows.begin() + (y + 1) * stride,
                         rows.begin() + (m_size.y - 1 - y) * stride);
    return rows;
}

bool Offscreen::shoot(World& world, HeadlessHost& headless, const std::filesystem::path& file,
                      std::string& error) {
    return writePng(file, m_size, picture(world, headless), error);
}

// Every later picture includes the editor's panels; calling this again replaces the editor.
void Offscreen::showEditor(const LevelEditing& editing) {
    m_editor = std::make_unique<EditorMode>(editing, *m_looks, m_painter->panelFont());
}

// `rgba` must hold width * height * 4 bytes, top row first and without padding between rows, since
// the stride passed on is width * 4.
bool writePng(const std::filesystem::path& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (!stbi_write_png(file.string().c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
        error = "cannot write the picture " + file.string();
        return false;
    }
    return true;
}

} // namespace patrol

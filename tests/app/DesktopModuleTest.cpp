// The window is a module the command loads only when it draws: a headless run must not load SDL,
// OpenGL or a graphics driver, and a command that draws without the module says what is missing.

#include "engine/ScratchFolder.h"
#include "engine/sqlite/DataDirectory.h"

#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <sstream>
#include <sys/wait.h>

namespace patrol::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string built = PATROL_BINARY_DIR "/patrol";

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Ran {
    int exitCode = -1;
    std::string out, err;
};

// Runs `command` (a shell line) in `folder`'s files; the dynamic loader's account of the libraries it
// loads goes to stderr with LD_DEBUG=files.
Ran run(const ScratchFolder& folder, const std::string& command) {
    const std::filesystem::path out = folder.path() / "out.txt", err = folder.path() / "err.txt";
    const int status = std::system((command + " >" + out.string() + " 2>" + err.string()).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

TEST(WindowModule, HeadlessCommandsLoadNoWindowLibraries) {
    ScratchFolder folder("patrol-module-test");
    for (const std::string arguments :
         {"--version", "run --fresh --quiet --seconds 0.5", "tour", "describe Label", "check"}) {
        const Ran ran = run(folder, "LD_DEBUG=files " + built + " " + arguments);
        EXPECT_EQ(ran.exitCode, 0) << arguments << "\n" << ran.err.substr(0, 2000);
        // The loader's account is there (so its silence about the window means something).
        EXPECT_THAT(ran.err, HasSubstr("file=libsqlite3")) << arguments;
        for (const char* library : {"patrol-desktop", "libSDL2", "libepoxy", "libGL", "libEGL", "libgbm"})
            EXPECT_THAT(ran.err, Not(HasSubstr(library))) << arguments << " loads " << library;
    }
}

TEST(WindowModule, AShotLoadsTheModuleBesideTheCommand) {
    ScratchFolder folder("patrol-module-test");
    const std::filesystem::path picture = folder.path() / "menu.png";
    // Mesa keeps what its compiled shaders allocate to the end, where LeakSanitizer cannot name it
    // (tests/desktop/DrawingLeaks.cpp): a drawing program's leaks go unchecked.
    const Ran ran =
        run(folder, "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 LD_DEBUG=files " + built +
                        " run --fresh --quiet --seconds 0.5 --shot end=" + picture.string());
    ASSERT_EQ(ran.exitCode, 0) << ran.err.substr(ran.err.size() > 3000 ? ran.err.size() - 3000 : 0);
    EXPECT_THAT(ran.err, HasSubstr("file=" PATROL_BINARY_DIR "/patrol-desktop.so"));
    EXPECT_THAT(ran.err, HasSubstr("file=libSDL2"));
    EXPECT_EQ(readFile(picture).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(WindowModule, WithoutItTheCommandsThatDrawSaySoAndTheHeadlessOnesRun) {
    // The command alone in a bin folder of its own: no module beside it nor in ../lib/patrol.
    ScratchFolder folder("patrol-module-test");
    const std::filesystem::path bin = folder.path() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(built, bin / "patrol");
    const std::string alone = (bin / "patrol").string();
    const std::string missing = "the window module is not installed (looked for " +
                                (bin / "patrol-desktop.so").string() + " and " +
                                (folder.path() / "lib/patrol/patrol-desktop.so").string();

    const Ran play =
        run(folder, "SDL_VIDEODRIVER=offscreen " + alone + " play --data-dir " + folder.path().string());
    EXPECT_EQ(play.exitCode, 1);
    EXPECT_THAT(play.err, HasSubstr("play: " + missing));
    EXPECT_THAT(play.err, HasSubstr("`patrol run` plays the game headless"));

    const Ran shot =
        run(folder, alone + " run --fresh --quiet --shot end=" + (folder.path() / "x.png").string());
    EXPECT_EQ(shot.exitCode, 2);
    EXPECT_THAT(shot.err, HasSubstr("run: cannot take shots: " + missing));

    EXPECT_EQ(run(folder, alone + " run --fresh --quiet --seconds 0.5").exitCode, 0);

    // Something else in the module's place is refused with the loader's reason.
    std::ofstream(bin / "patrol-desktop.so") << "not a library";
    const Ran broken =
        run(folder, alone + " run --fresh --quiet --shot end=" + (folder.path() / "x.png").string());
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_THAT(broken.err, HasSubstr("run: cannot take shots: cannot load the window module " +
                                      (bin / "patrol-desktop.so").string() + ": "));
}

TEST(WindowModule, AModuleOfAnotherBuildIsRefusedBeforeItIsUsed) {
    ScratchFolder folder("patrol-module-test");
    const std::filesystem::path bin = folder.path() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(built, bin / "patrol");
    std::filesystem::copy_file(PATROL_OTHER_BUILD_MODULE, bin / "patrol-desktop.so");
    const std::string alone = (bin / "patrol").string();
    const std::string refused =
        "the window module " + (bin / "patrol-desktop.so").string() +
        " comes from another build of patrol (build 0123456789abcdef, this patrol is build ";

    const Ran shot = run(folder, "SDL_VIDEODRIVER=offscreen " + alone +
                                     " run --fresh --quiet --shot end=" + (folder.path() / "x.png").string());
    EXPECT_EQ(shot.exitCode, 2);
    EXPECT_THAT(shot.err, HasSubstr("run: cannot take shots: " + refused));
    const Ran play =
        run(folder, "SDL_VIDEODRIVER=offscreen " + alone + " play --data-dir " + folder.path().string());
    EXPECT_EQ(play.exitCode, 1);
    EXPECT_THAT(play.err, HasSubstr("play: " + refused));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / preferenceFileName)) << "nothing was played";
}

TEST(WindowModule, PlayWithoutADisplaySaysSo) {
    ScratchFolder folder("patrol-module-test");
    const Ran play = run(folder, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + built +
                                     " play --data-dir " + folder.path().string());
    EXPECT_EQ(play.exitCode, 1);
    EXPECT_THAT(play.err, HasSubstr("play: there is no display to open a window on"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / preferenceFileName)) << "nothing was played";
}

} // namespace
} // namespace patrol::test

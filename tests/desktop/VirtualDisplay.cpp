// The window tests' display: an Xvfb server of the test program's own, on a free display number
// the server picks itself, for the program's whole run. Without Xvfb the windows open on SDL's
// offscreen driver instead.

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace patrol::test {
namespace {

class VirtualDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        if (std::getenv("DISPLAY") || std::getenv("SDL_VIDEODRIVER")) return;
        int channel[2];
        if (pipe(channel) != 0) return useOffscreen("no pipe for Xvfb");
        const std::string fd = std::to_string(channel[1]);
        // -noreset: an X server resets itself when its last client leaves, and a window opened in
        // the moment of the reset finds no display. The tests close each window before they open
        // the next, so without it they failed now and then on a busy machine.
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x720x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        m_server = fork();
        if (m_server == 0) {
            // The server goes with the test program, even if the program dies.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(channel[0]);
            execvp("Xvfb", const_cast<char* const*>(argv));
            _exit(127);
        }
        close(channel[1]);
        if (m_server < 0) {
            close(channel[0]);
            return useOffscreen("Xvfb could not be started");
        }
        // Xvfb writes the number of the display it took once it accepts connections.
        std::string number;
        char c;
        while (read(channel[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(channel[0]);
        if (number.empty()) {
            TearDown();
            return useOffscreen("Xvfb is not installed or did not start");
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    void TearDown() override {
        if (m_server <= 0) return;
        kill(m_server, SIGTERM);
        waitpid(m_server, nullptr, 0);
        m_server = 0;
    }

private:
    static void useOffscreen(const char* why) {
        std::fprintf(stderr, "window tests: %s; the windows open on SDL's offscreen driver\n", why);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    pid_t m_server = 0;
};

const auto* const display = ::testing::AddGlobalTestEnvironment(new VirtualDisplay);

} // namespace
} // namespace patrol::test

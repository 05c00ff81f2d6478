// The armorfront binary's windowed run: its options, a screenshot of what it shows, and the
// one-line message when there is no display.

#include "window/XvfbServer.h"

#include "platform/TempDirectory.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::TempDirectory;

struct BinaryRun {
    int exitCode = -1;
    std::string output;  ///< standard output and error together
};

// Runs a shell command and collects what it prints until the pipe closes, then takes its exit
// code. The code stays -1 when the pipe cannot be opened or the command is killed by a signal.
BinaryRun RunCommand(const std::string& command) {
    BinaryRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 4096> buffer;
    size_t read = 0;
    // Reads to the end before pclose, as a command with more to say than the pipe holds would
    // otherwise be cut off by a closed pipe.
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// `environment` stands in front of the binary in the shell line, so it can be assignments such as
// "DISPLAY=:3" or a whole "env -u NAME" prefix. Standard error is joined to the output, where the
// tests look for messages.
BinaryRun RunBinary(const std::string& environment, const std::string& arguments) {
    return RunCommand(environment + " " + ARMORFRONT_BINARY + " " + arguments + " 2>&1");
}

TEST(WindowedRun, WithoutADisplayItSaysSoInOneLineAndPointsToHeadless) {
    TempDirectory data;
    // The variables are removed for the child because it would otherwise inherit the desktop's
    // display, or the one UseInThisProcess set for an earlier test in this process.
    const BinaryRun run = RunBinary("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                    "--data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 2);
    // The first line break being the last character means exactly one line. Empty output would
    // pass as well, since npos equals size() - 1 for size 0; the searches below rule that out.
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

TEST(WindowedRun, BadWindowOptionsAreRefusedNamingTheOption) {
    const struct {
        const char* arguments;
        const char* named;
    } cases[] = {
        {"--window 540", "--window"},
        {"--window 0x960", "--window"},
        {"--window 540x960x2", "--window"},
        {"--window x960", "--window"},
        {"--window 540x99999", "--window"},
        {"--screenshot-at 2", "--screenshot"},
        {"--screenshot a.png --screenshot-at -1", "--screenshot-at"},
        {"--headless --window 540x960", "--headless"},
    };
    // The cases cover a missing height or width, a zero, a third number, a size too large, a time
    // without a picture or below zero, and two options that exclude each other.
    for (const auto& entry : cases) {
        const BinaryRun run = RunBinary("", entry.arguments);
        EXPECT_NE(run.exitCode, 0) << entry.arguments;
        EXPECT_NE(run.output.find(entry.named), std::string::npos) << entry.arguments << ": " << run.output;
    }
}

TEST(WindowedRun, AScreenshotOfTheGameHasTheWindowsSizeAndShowsTheLogo) {
    std::unique_ptr<window_test::XvfbServer> server;
    START_XVFB_OR_SKIP(server);
    TempDirectory folder;
    const std::filesystem::path file = folder.Path() / "logo.png";
    // RunBinary returns when the process ends, so the game has to quit by itself once the picture
    // is taken; the picture is then complete on disk.
    const BinaryRun run = RunBinary("DISPLAY=" + server->Display() + " SDL_AUDIODRIVER=dummy",
                                    "--window 270x480 --screenshot " + file.string() +
                                        " --screenshot-at 0.5 --data-dir " + folder.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> picture(IMG_Load(file.c_str()), SDL_FreeSurface);
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 270);
    EXPECT_EQ(picture->h, 480);
    // The logo over its background is many colours; an empty frame would be one.
    std::set<uint32_t> colours;
    const auto* pixels = static_cast<const uint8_t*>(picture->pixels);
    for (int y = 0; y < picture->h; y += 4) {
        for (int x = 0; x < picture->w; x += 4) {
            // Rows are stepped by the pitch, which may exceed width times bytes per pixel. Taking
            // every fourth pixel each way gives 68 x 120 = 8160 samples.
            const uint8_t* pixel = pixels + y * picture->pitch + x * picture->format->BytesPerPixel;
            // The first three bytes are packed in whatever order the picture stores them; the
            // count needs colours told apart, not named.
            colours.insert(static_cast<uint32_t>(pixel[0]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 |
                           pixel[2]);
        }
    }
    EXPECT_GT(colours.size(), 20u);
}

TEST(WindowedRun, WithoutASoundDeviceItSaysSoInOneLineOfItsOwn) {
    std::unique_ptr<window_test::XvfbServer> server;
    START_XVFB_OR_SKIP(server);
    TempDirectory folder;
    // A device name that no machine has makes the sound library fail wherever the test runs.
    const BinaryRun run =
        RunBinary("DISPLAY=" + server->Display() + " SDL_AUDIODRIVER=alsa AUDIODEV=armorfront-no-such-device",
                  "--window 270x480 --screenshot " + (folder.Path() / "shot.png").string() + " --data-dir " +
                      folder.Path().string());
    // A missing sound device must not end the run: the picture is still taken and the exit code is
    // 0.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("playing without sound"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

}  // namespace

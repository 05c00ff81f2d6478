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

BinaryRun RunCommand(const std::string& command) {
    BinaryRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 4096> buffer;
    size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

BinaryRun RunBinary(const std::string& environment, const std::string& arguments) {
    return RunCommand(environment + " " + ARMORFRONT_BINARY + " " + arguments + " 2>&1");
}

// The lines of a text file, and back.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}
void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file);
    for (size_t i = 0; i < lines.size(); ++i) {
        out << lines[i] << (i + 1 < lines.size() ? "\n" : "");
    }
}
// Sets cells of the table row whose first cell is `id`: column -> value.
void EditRow(const std::filesystem::path& table, const std::string& id,
             const std::map<int, std::string>& cells) {
    std::vector<std::string> lines = ReadLines(table);
    for (std::string& line : lines) {
        std::vector<std::string> row;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, ',');) {
            row.push_back(cell);
        }
        if (row.empty() || row[0] != id) {
            continue;
        }
        for (const auto& [column, value] : cells) {
            row.at(column) = value;
        }
        line.clear();
        for (size_t i = 0; i < row.size(); ++i) {
            line += (i ? "," : "") + row[i];
        }
    }
    WriteLines(table, lines);
}

TEST(WindowedRun, WithoutADisplayItSaysSoInOneLineAndPointsToHeadless) {
    TempDirectory data;
    const BinaryRun run = RunBinary("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                    "--data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 2);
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
            const uint8_t* pixel = pixels + y * picture->pitch + x * picture->format->BytesPerPixel;
            colours.insert(static_cast<uint32_t>(pixel[0]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 |
                           pixel[2]);
        }
    }
    EXPECT_GT(colours.size(), 20u);
}

TEST(WindowedRun, TheBasesBarFallsWhenTheBaseIsHit) {
    std::unique_ptr<window_test::XvfbServer> server;
    START_XVFB_OR_SKIP(server);
    TempDirectory folder;
    // The game's resources, with a first stage whose enemy comes at once in waves two seconds
    // apart, from just in front of the base (0, -50), and no story to close or pause it.
    const std::filesystem::path assets = folder.Path() / "assets";
    std::filesystem::copy(ARMORFRONT_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    EditRow(assets / "Infos/stage.txt", "1",
            {{17, "0"}, {18, "2"}, {20, "12"}, {21, "13"}, {29, "-1"}, {30, "-1"}});
    std::map<int, std::string> nearBarracks;
    for (int i = 0; i < 5; ++i) {
        nearBarracks[10 + 2 * i] = std::to_string(-800 + 400 * i);
        nearBarracks[11 + 2 * i] = "-2600";
    }
    EditRow(assets / "Infos/attachment.txt", "1", nearBarracks);

    // Home, then the stage selection's start button; the picture some 18 s into the battle.
    const std::filesystem::path file = folder.Path() / "battle.png";
    const std::string game = std::string(ARMORFRONT_BINARY) + " --window 540x960 --assets " +
                             assets.string() + " --data-dir " + folder.Path().string() + " --screenshot " +
                             file.string() + " --screenshot-at 32";
    const std::string click = "xdotool mousemove --window $w ";
    const BinaryRun run =
        RunCommand("DISPLAY=" + server->Display() + " SDL_AUDIODRIVER=dummy sh -c '" + game +
                   " & pid=$!; w=$(xdotool search --sync --name \"^Armorfront$\" | head -1); sleep 8; " +
                   click + "270 777 click 1; sleep 1.5; " + click + "150 821 click 1; wait $pid' 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> picture(IMG_Load(file.c_str()), SDL_FreeSurface);
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    // The bar under the top counters: 700 x 26 of the 1242-wide canvas, centred 30 left of the
    // middle and 174 below the top; its coloured handle fills the share of hit points left.
    const double scale = 540.0 / 1242;
    const int row = static_cast<int>(174 * scale);
    const int left = static_cast<int>((621 - 30 - 350) * scale) + 2;
    const int right = static_cast<int>((621 - 30 + 350) * scale) - 2;
    int filled = 0;
    const auto* pixels = static_cast<const uint8_t*>(picture->pixels);
    for (int x = left; x <= right; ++x) {
        const uint8_t* pixel = pixels + row * picture->pitch + x * picture->format->BytesPerPixel;
        filled += std::max(pixel[0], pixel[1]) > 150 ? 1 : 0;  // green, yellow or red against the dark back
    }
    const double share = static_cast<double>(filled) / (right - left + 1);
    EXPECT_GT(share, 0.05) << "the base still stands";
    EXPECT_LT(share, 0.97) << "the base was hit, its bar is no longer full";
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
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("playing without sound"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

}  // namespace

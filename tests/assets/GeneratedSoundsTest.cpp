// The sounds made by tools/make_sounds.py and the music rendered by tools/make_music.py,
// checked as a player would hear them: the committed files are what the tools make, nothing
// clips, the sounds sit in a sane window around the music (levels read by sox), and every
// music track lasts a minute or more and loops without a click.

#include "platform/TempDirectory.h"
#include "platform/audio/OggVorbisHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = ARMORFRONT_SOURCE_ASSETS;
const fs::path kClips = kAssets / "Prefabs/Running/Audio";
const fs::path kShortSounds = kAssets / "Audios";

bool Installed(const std::string& tool) {
    return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// What `command` prints on standard output.
std::string Output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    size_t count = 0;
    while (pipe && (count = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        out.append(buffer.data(), count);
    }
    return out;
}

struct Levels {
    double peakDb = 0;  ///< [dBFS] of the loudest sample
    double rmsDb = 0;   ///< [dBFS] RMS of the whole file
    double seconds = 0;
};

// The overall figures of `sox FILE -n stats` (its report goes to standard error).
Levels SoxStats(const fs::path& file) {
    std::istringstream report(Output("sox '" + file.string() + "' -n stats 2>&1"));
    std::map<std::string, double> figures;
    for (std::string line; std::getline(report, line);) {
        for (const char* label : {"Pk lev dB", "RMS lev dB", "Length s"}) {
            if (line.rfind(label, 0) == 0) {
                figures[label] = std::stod(line.substr(std::string(label).size()));
            }
        }
    }
    EXPECT_EQ(figures.size(), 3u) << "sox stats of " << file << ": " << report.str();
    return {figures["Pk lev dB"], figures["RMS lev dB"], figures["Length s"]};
}

std::vector<fs::path> Files(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every music the game plays: the stages' battle music (column 8 of the stage table) and the
// home music.
std::set<std::string> MusicNames() {
    std::set<std::string> names{"bgm_home"};
    std::ifstream table(kAssets / "Infos/stage.txt");
    std::string line;
    std::getline(table, line);  // the column titles
    while (std::getline(table, line)) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) {
            cells.push_back(cell);
        }
        if (cells.size() > 8) {
            names.insert(cells[8]);
        }
    }
    return names;
}

class GeneratedSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Installed("sox")) {
            GTEST_SKIP() << "sox is not installed (scripts/install-deps installs it)";
        }
    }

    static double Db(double ratio) { return 20 * std::log10(ratio); }

    // Interleaved stereo samples of a music track, decoded by sox.
    std::vector<float> Decode(const fs::path& track) const {
        const fs::path raw = scratch.Path() / (track.stem().string() + ".f32");
        const std::string command =
            "sox '" + track.string() + "' -t f32 -e floating-point -c 2 -r 44100 '" + raw.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(raw, std::ios::binary | std::ios::ate);
        std::vector<float> samples(static_cast<size_t>(in.tellg()) / sizeof(float));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(samples.data()),
                static_cast<std::streamsize>(samples.size() * sizeof(float)));
        return samples;
    }

    testing_support::TempDirectory scratch;
};

TEST(GeneratedSoundFilesTest, TheCommittedSoundsAndMusicAreWhatTheToolsMake) {
    if (!Installed("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    const std::string tools = (kAssets / "../tools/").string();
    for (const char* tool : {"make_sounds.py", "make_music.py"}) {
        const std::string command =
            "python3 " + tools + tool + " --check --assets " + kAssets.string() + " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0)
            << "run python3 tools/" << tool
            << " --check to see what is stale, then the tool, and commit its output";
    }
}

TEST_F(GeneratedSoundsTest, NothingClipsAndEverySoundSitsAroundTheMusic) {
    std::vector<double> musicRms;
    for (const std::string& name : MusicNames()) {
        const Levels music = SoxStats(kClips / (name + ".ogg"));
        EXPECT_LT(music.peakDb, -1.0) << name << " leaves no headroom";
        EXPECT_GE(music.rmsDb, -24.0) << name;
        EXPECT_LE(music.rmsDb, -16.0) << name;
        musicRms.push_back(music.rmsDb);
    }
    ASSERT_FALSE(musicRms.empty());
    const auto [quietest, loudest] = std::minmax_element(musicRms.begin(), musicRms.end());
    EXPECT_LE(*loudest - *quietest, 3.0) << "one music track would sound much louder than another";
    const double music = std::accumulate(musicRms.begin(), musicRms.end(), 0.0) / musicRms.size();

    // RMS over the whole file, relative to the music's: [lowest, highest] dB.
    struct Window {
        const char* what;
        double lowest;
        double highest;
    };
    const Window shortSound{"a short sound", -10, 6};
    const Window clip{"an engine clip", -18, 3};
    const Window loop{"a move loop, which plays on under the music", -18, -3};
    auto check = [&](const fs::path& file, const Window& window) {
        const Levels levels = SoxStats(file);
        EXPECT_LT(levels.peakDb, -1.0) << file.filename() << " leaves no headroom";
        EXPECT_GE(levels.rmsDb - music, window.lowest)
            << file.filename() << ", " << window.what << ", is lost";
        EXPECT_LE(levels.rmsDb - music, window.highest)
            << file.filename() << ", " << window.what << ", is too loud";
    };
    for (const fs::path& file : Files(kShortSounds, ".wav")) {
        check(file, shortSound);
    }
    for (const fs::path& file : Files(kClips, ".wav")) {
        check(file, file.stem().string().rfind("loop_", 0) == 0 ? loop : clip);
    }
}

TEST_F(GeneratedSoundsTest, MusicLastsAMinuteOrMoreAndLoopsWithoutAClick) {
    constexpr size_t kNear = 882;  // 20 ms: how far around the loop point the music is compared
    constexpr size_t kEdge = 441;  // 10 ms: the end that rings on into the start
    for (const std::string& name : MusicNames()) {
        const fs::path track = kClips / (name + ".ogg");
        const Levels levels = SoxStats(track);
        EXPECT_GE(levels.seconds, 60.0) << name;
        auto header = engine::ReadOggVorbisHeader(track);
        ASSERT_TRUE(std::holds_alternative<engine::OggVorbisFormat>(header)) << name;
        EXPECT_NEAR(std::get<engine::OggVorbisFormat>(header).Seconds(), levels.seconds, 1e-3)
            << name << ": the headless length differs from the decoded one";

        const std::vector<float> samples = Decode(track);
        const size_t frames = samples.size() / 2;
        ASSERT_GT(frames, 2 * kNear) << name;
        for (size_t channel = 0; channel < 2; ++channel) {
            auto at = [&](size_t frame) { return static_cast<double>(samples[frame * 2 + channel]); };
            // From the last sample back to the first: no bigger a step than the music makes nearby.
            double nearby = 0;
            for (size_t i = 0; i + 1 < kNear; ++i) {
                nearby = std::max(
                    {nearby, std::abs(at(i + 1) - at(i)), std::abs(at(frames - 1 - i) - at(frames - 2 - i))});
            }
            EXPECT_LE(std::abs(at(0) - at(frames - 1)), nearby)
                << name << " clicks at its loop point, channel " << channel;
            // What sounds at the end rings on at the start: no tail cut off there.
            double start = 0;
            double end = 0;
            for (size_t i = 0; i < kEdge; ++i) {
                start += at(i) * at(i);
                end += at(frames - 1 - i) * at(frames - 1 - i);
            }
            EXPECT_GE(Db(std::sqrt(start / kEdge)), Db(std::sqrt(end / kEdge)) - 6.0)
                << name << " starts without the sound its end leaves ringing, channel " << channel;
        }
    }
}

}  // namespace

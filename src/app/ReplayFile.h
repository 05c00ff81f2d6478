#pragma once
// A recorded battle, and the text file that keeps it (the format is in README.md, "Replays").
//
// A replay holds what a run needs to play one battle again exactly: where the battle started
// (the seed and the draws already taken from it, the stage, the screen, the engine's clocks),
// the real length of every frame from the moment the battle began loading, every raw input
// with the frame it came in and the battle's fixed step at that moment, every change of the
// screen's size, the state hash every kHashInterval fixed steps, and the report of its end.
// The file also names the table set it was played with and ends with a check sum of itself.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Gestures.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct ReplayFile {
    static constexpr int kFormatVersion = 1;
    /// Fixed steps between two state hashes: one second of battle clock. A replay that parts from
    /// its recording is caught within a second of battle of the step where it happened, which
    /// is near enough to look for the cause; hashing the whole battle once a second costs under
    /// one per cent of the battle's own work, and a half-hour battle keeps 1800 hashes.
    static constexpr long long kHashInterval = 50;
    /// More frames than a day of play at 1000 frames a second: such a file is not a battle.
    static constexpr long long kMaxFrames = 100'000'000;

    /// The engine's clocks when the battle began loading.
    struct Clock {
        double realTime = 0;     ///< [s]
        double scaledTime = 0;   ///< [s]
        double fixedTime = 0;    ///< [s] scaled time of the last fixed step
        double accumulator = 0;  ///< [s] scaled time not yet taken by fixed steps
        long long frameCount = 0;
        float timeScale = 1;
    };
    /// `count` frames of `seconds` real time each.
    struct FrameRun {
        long long count = 0;
        double seconds = 0;
    };
    /// One input: a touch (or the wheel) reaching the gesture recogniser, or one of the
    /// application's events: a key, the focus lost or gained, the window hidden or shown again.
    struct Input {
        enum class Event { Touch, Key, Focus, Pause };
        long long frame = 0;       ///< frames of the recording run before it (0: before the first)
        long long step = 0;        ///< fixed steps of the battle driven before it
        bool duringFrame = false;  ///< a touch that came inside frame `frame`, at the input system's turn
        Event event = Event::Touch;
        engine::RawInput raw;                   ///< Touch
        engine::Key key = engine::Key::Escape;  ///< Key
        bool on = false;                        ///< Focus: gained; Pause: paused
    };
    /// The screen was `width` x `height` pixels from frame `frame` on.
    struct Resize {
        long long frame = 0;
        int width = 0;
        int height = 0;
    };
    struct StepHash {
        long long step = 0;  ///< the fixed step after which it was taken
        uint64_t hash = 0;
    };

    uint64_t tableSetHash = 0;  ///< NetLoader::TableSetHash() of the recording run
    uint64_t seed = 0;          ///< of the run's random generator
    uint64_t randomDraws = 0;   ///< taken from it before the battle began loading
    bool endless = false;
    int stageIndex = 0;  ///< normal battle: the stage's place in the normal stage list
    int screenWidth = 0;
    int screenHeight = 0;
    Clock clock;
    std::vector<FrameRun> frames;
    std::vector<Resize> resizes;
    std::vector<Input> inputs;
    std::vector<StepHash> hashes;  ///< by rising step
    long long endSteps = 0;        ///< fixed steps the battle drove in all
    std::string report;            ///< the report of the recorded run, one JSON object

    long long FrameCount() const;
    /// Appends one frame of `seconds`.
    void AddFrame(double seconds);

    std::string ToText() const;
    /// Reads the text form. A file that is not a replay, has another format version, is cut
    /// short, or is damaged anywhere (the check sum) is refused: false, with `error` saying what
    /// is wrong, in one line, with the line number where one is at fault.
    static bool FromText(std::string_view text, ReplayFile& replay, std::string& error);
    /// Writes the file whole or not at all (a temporary beside it, then renamed).
    bool Save(const std::filesystem::path& file, std::string& error) const;
    /// Reads a file; `error` names it.
    static bool Load(const std::filesystem::path& file, ReplayFile& replay, std::string& error);
};

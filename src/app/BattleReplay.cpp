/*
 * Plays a recorded battle again without a window and finds out whether it runs as it did. Run
 * brings a new game to the home screen, _startBattle restores the random state and clock and
 * requests the stage, and _playFrames steps through the recorded frames, feeding each its resizes
 * and inputs first. Meanwhile the sampler calls _compare, which walks the recorded hashes by
 * _nextHash, and _parted keeps the first difference. RunReplay wraps this as a command and turns
 * the verdict into an exit code.
 */
#include "app/BattleReplay.h"

#include "app/HeadlessBattle.h"
#include "app/StepHashSampler.h"
#include "battle/BattleController.h"
#include "engine_interfaces/Application.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Random.h"
#include "platform/core/World.h"
#include "tables/NetLoader.h"

#include <chrono>
#include <iostream>

BattleReplay::BattleReplay(ReplayFile replay, GameOptions options)
    : _replay(std::move(replay)), _options(std::move(options)) {
    _options.seed = _replay.seed;
}

// True means that the battle was played through, not that it agreed: differences are in `verdict`,
// which stays untouched when the run fails.
bool BattleReplay::Run(ReplayVerdict& verdict) {
    _verdict = {};
    _nextHash = 0;
    GameApp game(_options);
    // The canvas reads the screen size when the main scene builds it.
    engine::Application::SetScreenSize(_replay.screenWidth, _replay.screenHeight);
    HeadlessBattle battle(game, "replay");
    if (!battle.ReachHome()) {
        return false;
    }
    _verdict.tablesDiffer = NetLoader::One->TableSetHash() != _replay.tableSetHash;
    const StepHashSampler sampler(game.World(),
                                  [this](long long step, uint64_t hash) { _compare(step, hash); });
    if (!_startBattle(game, battle) || !_playFrames(game, battle)) {
        return false;
    }
    if (_nextHash < _replay.hashes.size()) {
        // The replayed battle ended before a step the recording hashed.
        _parted(_replay.hashes[_nextHash].step, 0, _replay.hashes[_nextHash].hash);
    }
    verdict = _verdict;
    return true;
}

bool BattleReplay::_startBattle(GameApp& game, const HeadlessBattle& battle) {
    const std::optional<int> stage = _replay.endless ? std::nullopt : std::optional<int>(_replay.stageIndex);
    // Has to come before Request, as the recorder took these values when loading began: a number
    // drawn in between would shift all later ones.
    engine::Random::Shared().SetState({_replay.seed, _replay.randomDraws});
    engine::Clock& clock = game.World().GetClock();
    clock.realTime = _replay.clock.realTime;
    clock.scaledTime = _replay.clock.scaledTime;
    clock.fixedTime = _replay.clock.fixedTime;
    clock.accumulator = _replay.clock.accumulator;
    clock.frameCount = _replay.clock.frameCount;
    clock.timeScale = _replay.clock.timeScale;
    if (!HeadlessBattle::Request(stage, _replay.endless)) {
        std::cerr << "armorfront replay: the recorded stage " << _replay.stageIndex << " is not among the "
                  << HeadlessBattle::NormalStageCount() << " normal stages of these tables"
                  << (_verdict.tablesDiffer ? " (it was recorded with another table set)" : "") << "\n";
        return false;
    }
    return !battle.Refused();
}

bool BattleReplay::_playFrames(GameApp& game, const HeadlessBattle& battle) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(HeadlessBattle::kMaxRealSeconds);
    BattleReporter reporter;
    size_t nextInput = 0;
    size_t nextResize = 0;
    long long frame = 0;
    for (const ReplayFile::FrameRun& run : _replay.frames) {
        // A run stands for equal frames in a row, so a count of 600 means 600 steps of the same
        // length. `frame` counts on across runs, because inputs and resizes are filed by that
        // number.
        for (long long i = 0; i < run.count; ++i, ++frame) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::cerr << "armorfront replay: stopped at frame " << frame << " of " << _replay.FrameCount()
                          << " after " << HeadlessBattle::kMaxRealSeconds << " s of real time\n";
                return false;
            }
            for (; nextResize < _replay.resizes.size() && _replay.resizes[nextResize].frame == frame;
                 ++nextResize) {
                engine::Application::SetScreenSize(_replay.resizes[nextResize].width,
                                                   _replay.resizes[nextResize].height);
            }
            _feedInputs(game.World(), frame, nextInput);
            reporter.NoteTrainedUnits();
            game.StepFrame(run.seconds);
            if (battle.Refused()) {
                return false;
            }
        }
    }
    reporter.NoteTrainedUnits();
    _verdict.report = reporter.Report(_replay.endless, _replay.seed);
    const std::string report = _verdict.report.ToJson();
    // The reports are compared only when every recorded hash was reached and agreed. Otherwise a
    // step is known already, or Run finds it among the hashes left over.
    if (_verdict.partedAt == 0 && _nextHash == _replay.hashes.size() && report != _replay.report) {
        const long long steps = BattleController::One->GetDrivenSteps();
        if (steps != _replay.endSteps) {
            // With 1200 steps recorded and 1180 played, the parting is at 1181, the first step
            // that only one side took. No hash belongs to it, so both are passed as 0.
            _parted(std::min(steps, _replay.endSteps) + 1, 0, 0);
        } else {
            _verdict.reportDiffers = true;
        }
    }
    return true;
}

// Relies on the inputs lying in frame order: `next` carries on from call to call and stops at the
// first input of a later frame. Those that came inside a frame are gathered and handed over for
// the frame about to run; the recorder marks only touches so, which is why their `event` is not
// looked at.
void BattleReplay::_feedInputs(engine::World& world, long long frame, size_t& next) const {
    using Event = ReplayFile::Input::Event;
    std::vector<engine::RawInput> duringFrame;
    for (; next < _replay.inputs.size() && _replay.inputs[next].frame == frame; ++next) {
        const ReplayFile::Input& input = _replay.inputs[next];
        if (input.duringFrame) {
            duringFrame.push_back(input.raw);
        } else if (input.event == Event::Touch) {
            engine::Gestures::Feed(input.raw);
        } else if (input.event == Event::Key) {
            world.NotifyKey(input.key);
        } else if (input.event == Event::Focus) {
            world.NotifyFocus(input.on);
        } else {
            world.NotifyPause(input.on);
        }
    }
    engine::Gestures::FeedInNextFrame(std::move(duringFrame));
}

// Hashes are matched in order, and _nextHash moves on only when the steps are equal; any left at
// the end tell Run that the replay stopped short.
void BattleReplay::_compare(long long step, uint64_t hash) {
    if (_nextHash >= _replay.hashes.size()) {
        // The recorded battle had ended by this step.
        _parted(step, hash, 0);
        return;
    }
    const ReplayFile::StepHash& recorded = _replay.hashes[_nextHash];
    if (recorded.step != step) {
        return;  // hashed once every kHashInterval steps on both sides: not reached
    }
    ++_nextHash;
    if (recorded.hash != hash) {
        _parted(step, hash, recorded.hash);
    }
}

// Only the first difference is kept, as later ones may merely follow from it. Step 0 stands for no
// parting, and hash 0 for no hash on that side.
void BattleReplay::_parted(long long step, uint64_t hash, uint64_t recordedHash) {
    if (_verdict.partedAt == 0) {
        _verdict.partedAt = step;
        _verdict.hash = hash;
        _verdict.recordedHash = recordedHash;
    }
}

// The exit code is 0 when the battle agrees, 1 when it parts or its report differs, and 2 when the
// file does not load or the battle cannot be played.
int RunReplay(const std::filesystem::path& file, GameOptions options) {
    ReplayFile replay;
    std::string error;
    if (!ReplayFile::Load(file, replay, error)) {
        std::cerr << "armorfront replay: " << error << "\n";
        return 2;
    }
    ReplayVerdict verdict;
    bool ran = false;
    {
        // The given data directory is dropped in favour of a scratch one, whose object lives just
        // as long as the run.
        options.dataDirectory.clear();
        const ScratchDataDirectory scratch(options, "replay");
        ran = BattleReplay(std::move(replay), options).Run(verdict);
    }
    if (!ran) {
        return 2;
    }
    std::cout << verdict.report.ToJson() << "\n";
    const char* tables = verdict.tablesDiffer ? "; these tables differ from the recording's" : "";
    if (verdict.partedAt != 0) {
        std::cerr << "armorfront replay: the battle parts from the recording at fixed step "
                  << verdict.partedAt << " (state hash "
                  << (verdict.hash != 0 ? HashText(verdict.hash) : "none") << ", recorded "
                  << (verdict.recordedHash != 0 ? HashText(verdict.recordedHash) : "none") << ")" << tables
                  << "\n";
        return 1;
    }
    if (verdict.reportDiffers) {
        std::cerr
            << "armorfront replay: every state hash agrees with the recording, but the report differs from "
               "the recorded one"
            << tables << "\n";
        return 1;
    }
    // Other tables alone are no failure: they earn a note, and the exit code stays 0.
    if (verdict.tablesDiffer) {
        std::cerr
            << "armorfront replay: these tables differ from the recording's, yet the battle agrees with it\n";
    }
    return 0;
}

/*
 * Gathers one battle at a time into a ReplayFile from the frame hooks, the raw touches, the
 * application's events and the game's state changes. Entering a loading state starts it with the
 * random state, clock and screen size; then BeforeFrame numbers the frames, _keep stamps each
 * input with such a number and the sampler adds hashes, until _end closes the replay. The flag
 * _recording gates them all, so what arrives between battles is dropped.
 */
#include "app/BattleRecorder.h"

#include "battle/BattleController.h"
#include "engine_interfaces/Application.h"
#include "engine_interfaces/Random.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "tables/NetLoader.h"

BattleRecorder::BattleRecorder(GameApp& game, Finished finished)
    : _game(game),
      _finished(std::move(finished)),
      _sampler(game.World(), [this](long long step, uint64_t hash) {
          if (_recording) {
              _replay.hashes.push_back({step, hash});
          }
      }) {
    using Event = ReplayFile::Input::Event;
    _game.WatchFrames(this);
    engine::Gestures::WatchInputs([this](const engine::RawInput& input, bool duringFrame) {
        _keep({.duringFrame = duringFrame, .event = Event::Touch, .raw = input});
    });
    _applicationListeners = {
        engine::Application::AddKeyListener(
            [this](engine::Key key) { _keep({.event = Event::Key, .key = key}); }),
        engine::Application::AddFocusListener(
            [this](bool focused) { _keep({.event = Event::Focus, .on = focused}); }),
        engine::Application::AddPauseListener(
            [this](bool paused) { _keep({.event = Event::Pause, .on = paused}); }),
    };
    GameController::One->SetStateListener([this](RunState, RunState to) { _stateChanged(to); });
}

// The callbacks set in the constructor hold `this`, so they have to be taken back before it goes.
// The game controller may already be null here.
BattleRecorder::~BattleRecorder() {
    _game.WatchFrames(nullptr);
    engine::Gestures::WatchInputs({});
    for (const int listener : _applicationListeners) {
        engine::Application::RemoveListener(listener);
    }
    if (GameController::One) {
        GameController::One->SetStateListener({});
    }
}

void BattleRecorder::_stateChanged(RunState to) {
    switch (to) {
        case RunState::LoadNormalBattle:
        case RunState::LoadEndlessBattle:
            _begin(to == RunState::LoadEndlessBattle);
            break;
        case RunState::NormalBattleResult:
        case RunState::EndlessBattleResult:
            // Only noted here; AfterFrame closes the recording once the frame is complete. Without
            // a callback the flag stays false and the recording waits for Finish.
            _resultReached = _recording && _finished;
            break;
        case RunState::BattleStage:
            // Refused while it loaded: a refused battle has no result to replay.
            if (_recording && !_resultReached) {
                _recording = false;
            }
            break;
        default:
            break;
    }
}

void BattleRecorder::_begin(bool endless) {
    _replay = {};
    _reporter = {};
    _recording = true;
    _resultReached = false;
    _frames = 0;
    // The seed alone would not do: numbers may have been drawn before the battle, so the count of
    // draws is kept to find the same point again.
    const engine::Random::State random = engine::Random::Shared().GetState();
    _replay.tableSetHash = NetLoader::One->TableSetHash();
    _replay.seed = random.seed;
    _replay.randomDraws = random.draws;
    _replay.endless = endless;
    _replay.stageIndex = PlayerData::One->GetPlayStageIndex();  // a cleared stage chosen again, too
    _screenWidth = engine::Application::ScreenWidth();
    _screenHeight = engine::Application::ScreenHeight();
    _replay.screenWidth = _screenWidth;
    _replay.screenHeight = _screenHeight;
    const engine::Clock& clock = _game.World().GetClock();
    _replay.clock = {clock.realTime,    clock.scaledTime, clock.fixedTime,
                     clock.accumulator, clock.frameCount, clock.timeScale};
}

// After three frames _frames is 3: a touch inside the third is kept as frame 2, a key pressed
// after it as frame 3.
void BattleRecorder::_keep(ReplayFile::Input input) {
    if (!_recording) {
        return;
    }
    // An input inside a frame came in the frame recorded last; one between frames comes before
    // the next.
    input.frame = input.duringFrame ? _frames - 1 : _frames;
    input.step = BattleController::One->GetDrivenSteps();
    _replay.inputs.push_back(std::move(input));
}

void BattleRecorder::BeforeFrame(double seconds) {
    if (!_recording) {
        return;
    }
    const int width = engine::Application::ScreenWidth();
    const int height = engine::Application::ScreenHeight();
    // Filed under the frame about to start, before the counter moves on, so the replay sets the
    // size ahead of that same frame.
    if (width != _screenWidth || height != _screenHeight) {
        _screenWidth = width;
        _screenHeight = height;
        _replay.resizes.push_back({_frames, width, height});
    }
    if (_finished) {
        _reporter.NoteTrainedUnits();  // only a battle that ends by itself needs its own report
    }
    _replay.AddFrame(seconds);
    ++_frames;
}

void BattleRecorder::AfterFrame() {
    if (_recording && _resultReached) {
        // BeforeFrame notes units ahead of a frame, so this call is needed for those of the final
        // one.
        _reporter.NoteTrainedUnits();
        _end(_reporter.Report(_replay.endless, _replay.seed));
    }
}

bool BattleRecorder::Finish(const SimulationReport& report) {
    if (!_recording) {
        return false;
    }
    _end(report);
    return true;
}

void BattleRecorder::_end(const SimulationReport& report) {
    _recording = false;
    _resultReached = false;
    _replay.endSteps = BattleController::One->GetDrivenSteps();
    _replay.report = report.ToJson();
    // Moving the replay out leaves _replay unspecified, which is fine because _begin assigns a
    // fresh one.
    _last = std::move(_replay);
    if (_finished) {
        _finished(*_last);
    }
}

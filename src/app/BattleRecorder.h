#pragma once
// Records battles as replays (ReplayFile.h). From the moment a battle begins loading it keeps
// where the battle starts, the length of every frame, every raw touch at the seam where touches
// enter the game (Gestures.h, whatever sends them: the window, the built-in player, an input
// script) and every key, focus and pause event of the application (Application.h), each with
// its frame and the battle's fixed step, every change of the screen's size and a state hash
// every ReplayFile::kHashInterval fixed steps. Recording changes nothing in the battle: it only
// reads.
//
// A recording ends when Finish is called with the battle's report (a headless run at its end),
// or, for a recorder made with a `finished` callback (the window), after the frame in which the
// battle reaches its result; the callback then gets the replay. A battle refused while it loads
// is dropped; one that begins loading while another is recorded replaces it.

#include "app/BattleReporter.h"
#include "app/GameApp.h"
#include "app/ReplayFile.h"
#include "app/StepHashSampler.h"
#include "game_flow/RunState.h"

#include <functional>
#include <optional>
#include <vector>

class BattleRecorder final : public FrameWatcher {
public:
    using Finished = std::function<void(const ReplayFile& replay)>;

    /// Watches `game`, whose main scene is built, until destroyed.
    explicit BattleRecorder(GameApp& game, Finished finished = {});
    ~BattleRecorder() override;
    BattleRecorder(const BattleRecorder&) = delete;
    BattleRecorder& operator=(const BattleRecorder&) = delete;

    bool IsRecording() const { return _recording; }
    /// Ends the battle being recorded, with `report` as how it ended; false when none is.
    bool Finish(const SimulationReport& report);
    /// The replay of the last battle whose recording ended; null before one has.
    const ReplayFile* LastReplay() const { return _last ? &*_last : nullptr; }

    void BeforeFrame(double seconds) override;
    void AfterFrame() override;

private:
    void _stateChanged(RunState to);
    void _begin(bool endless);
    /// Keeps `input` with its place in the frames, while a battle is recorded.
    void _keep(ReplayFile::Input input);
    void _end(const SimulationReport& report);

    GameApp& _game;
    Finished _finished;
    StepHashSampler _sampler;
    BattleReporter _reporter;  ///< the report of a battle that ends by itself
    ReplayFile _replay;        ///< the battle being recorded
    std::optional<ReplayFile> _last;
    bool _recording = false;
    bool _resultReached = false;  ///< the battle reached its result in the frame under way
    long long _frames = 0;        ///< frames recorded so far
    int _screenWidth = 0;         ///< the screen's size at the last frame recorded
    int _screenHeight = 0;
    std::vector<int> _applicationListeners;
};

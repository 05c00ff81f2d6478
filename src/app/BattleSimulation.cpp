/*
 * Plays one battle headless, from the options to the printed report. RunSimulate settles the seed
 * and a scratch data directory; Run then builds the player, the game and the optional recorder and
 * timeline, starts the battle and drives frames until a result or a time limit. In each frame the
 * reporter looks first and the player acts after. Run's return value says whether the battle was
 * played, while a lost replay or timeline is kept apart in _outputLost, so that the report is
 * still printed and only the exit code changes.
 */
#include "app/BattleSimulation.h"

#include "app/AutoPlayer.h"
#include "app/BattleRecorder.h"
#include "app/BattleTimeline.h"
#include "app/HeadlessBattle.h"

#include "battle/BattleController.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/InputScript.h"

#include <cstring>
#include <fstream>
#include <iostream>

namespace {

// Plays a timed input script from the moment the battle starts.
class ScriptedPlayer : public SimulatedPlayer {
public:
    explicit ScriptedPlayer(engine::InputScript script) : _script(std::move(script)) {}
    void Frame() override {
        // The player is constructed before the game exists, so the script waits for the first call
        // of Frame. The flag keeps later frames from starting it again.
        if (!_started) {
            _started = true;
            engine::Gestures::PlayScript(_script);
        }
    }

private:
    engine::InputScript _script;
    bool _started = false;
};

}  // namespace

BattleSimulation::BattleSimulation(SimulationOptions options) : _options(std::move(options)) {}

bool BattleSimulation::Run(SimulationReport& report) {
    std::unique_ptr<SimulatedPlayer> player;
    // "idle" leaves the pointer null, which _playUntilResult accepts. Other text is taken as a
    // path, so a script file called auto must be given as ./auto.
    if (_options.player == "auto") {
        player = std::make_unique<AutoPlayer>();
    } else if (_options.player != "idle") {
        engine::InputScript script;
        std::string error;
        if (!engine::InputScript::LoadFile(_options.player, script, error)) {
            std::cerr << "armorfront simulate: " << error << "\n";
            return false;
        }
        player = std::make_unique<ScriptedPlayer>(std::move(script));
    }
    GameApp game(_options.game);
    if (!game.DataDirectoryFailure().empty()) {
        return false;  // said on standard error: a battle whose progress would be lost is not played
    }
    HeadlessBattle battle(game, "simulate");
    if (!battle.ReachHome()) {
        return false;
    }
    // The recorder is made after home is reached and before the battle is asked for, because a
    // replay starts from that point.
    std::optional<BattleRecorder> recorder;
    if (!_options.record.empty()) {
        recorder.emplace(game);
    }
    // Declared before the timeline, which keeps a reference to the stream: locals are destroyed in
    // reverse order, so the file outlives its user.
    std::ofstream timelineFile;
    std::optional<BattleTimeline> timeline;
    if (!_options.timeline.empty()) {
        std::ostream* out = &std::cout;
        if (_options.timeline != "-") {
            timelineFile.open(_options.timeline, std::ios::binary);
            if (!timelineFile) {
                std::cerr << "armorfront simulate: cannot write the timeline " << _options.timeline << ": "
                          << std::strerror(errno) << "\n";
                return false;
            }
            out = &timelineFile;
        }
        timeline.emplace(game.World(), *out,
                         TimelineHeader{_options.label, _options.player, _options.game.seed.value_or(0),
                                        _options.endless});
    }
    if (!_startBattle(battle)) {
        return false;
    }
    _playUntilResult(game, player.get());
    report = _reporter.Report(_options.endless, _options.game.seed.value_or(0));
    if (timeline) {
        timeline->Finish(report);
        // Finish has flushed the stream, so a failed write, such as on a full disk, shows in its
        // state by now.
        if (timelineFile.is_open() && !timelineFile) {
            std::cerr << "armorfront simulate: the timeline " << _options.timeline
                      << " was not written whole\n";
            _outputLost = true;
        }
    }
    if (recorder) {
        recorder->Finish(report);
        std::string error;
        if (!recorder->LastReplay()->Save(_options.record, error)) {
            std::cerr << "armorfront simulate: the replay was not written: " << error << "\n";
            _outputLost = true;
        }
    }
    return true;
}

bool BattleSimulation::_startBattle(HeadlessBattle& battle) {
    // A refusal is reported as a stage index out of range: with 40 stages loaded, the message
    // allows 0 to 39.
    if (!HeadlessBattle::Request(_options.stageIndex, _options.endless)) {
        const int count = HeadlessBattle::NormalStageCount();
        std::cerr << "armorfront simulate: --stage must be 0 to " << count - 1 << " (" << count
                  << " normal stages are loaded), not " << *_options.stageIndex << "\n";
        return false;
    }
    return battle.AwaitStart();
}

void BattleSimulation::_playUntilResult(GameApp& game, SimulatedPlayer* player) {
    game.RunHeadlessUntil(
        [&] {
            // Noted before the end is checked, so units that joined in the last frame still reach
            // the report.
            _reporter.NoteTrainedUnits();
            // This limit is on the battle clock; kMaxRealSeconds below bounds the real time
            // separately. Stopping at either without a result state makes the report say
            // "timeout".
            if (BattleReporter::BattleEnded() ||
                BattleController::One->GetBattlePass() >= _options.maxSeconds) {
                return true;
            }
            HeadlessBattle::CloseOpenStory();
            if (player) {
                player->Frame();
            }
            return false;
        },
        HeadlessBattle::kMaxRealSeconds);
}

int RunSimulate(SimulationOptions options) {
    // The default is set before the options are copied into the simulation, so the game, the
    // timeline and the report all carry the same seed.
    if (!options.game.seed) {
        options.game.seed = 1;
    }
    SimulationReport report;
    bool ran = false;
    bool outputLost = false;
    {
        const ScratchDataDirectory scratch(options.game, "simulate");
        BattleSimulation simulation(options);
        ran = simulation.Run(report);
        outputLost = simulation.OutputLost();
    }
    // Exit code 1 covers both a battle that was not played and a lost output; only in the second
    // case is there a report on standard output.
    if (!ran) {
        return 1;
    }
    std::cout << report.ToJson() << "\n";
    return outputLost ? 1 : 0;
}

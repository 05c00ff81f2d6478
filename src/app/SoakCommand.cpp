/*
 * Plays a rotation of battles in one GameApp and judges whether memory grew across them. RunSoak
 * gets the app to the stage selection, resolves the stage tokens against the loaded list, then has
 * SoakRun play each battle through taps on the game's own buttons. A sample is taken after each
 * battle, once the flow is back at the stage selection, so that the samples compare like states.
 * Summarise sets the sample that ends the warm-up against the last one, and its result becomes the
 * exit code.
 */
#include "app/SoakCommand.h"

#include "app/AutoPlayer.h"
#include "app/BattleReporter.h"
#include "app/HeadlessBattle.h"
#include "app/MemorySample.h"
#include "app/TouchHand.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/EndlessBarracksManager.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/ui/Button.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "shell/GameResultPanel.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "tables/StageInfo.h"
#include "units/TroopEntity.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>

namespace {

constexpr const char* kEndless = "endless";
// [s of battle clock] the player's invulnerability is renewed this long at a time.
constexpr float kHoldSeconds = 60;

/// One battle of the rotation: a normal stage by its place in the list, or the endless map.
struct SoakStage {
    std::optional<int> normalIndex;  ///< empty: the endless map
};

/// `token` as one battle of the rotation, or empty when it is neither a place in the list nor
/// "endless".
std::optional<SoakStage> ParseStage(const std::string& token) {
    if (token == kEndless) {
        return SoakStage{};
    }
    int index = 0;
    const char* end = token.data() + token.size();
    const auto [parsed, error] = std::from_chars(token.data(), end, index);
    // from_chars skips no spaces and takes no plus sign, and `parsed != end` refuses trailing
    // text: "12" gives 12, while "12x" stops at the x and is refused, as is "-1". A number too
    // large for int comes back as an error.
    if (error != std::errc() || parsed != end || index < 0) {
        return std::nullopt;
    }
    return SoakStage{index};
}

// Validator of --stages: CLI11 takes an empty string as valid and any other as the message to
// show. It runs while the command line is read, before a stage list is loaded, so only the token's
// form is checked here; ResolveStages checks the range.
std::string CheckStageToken(const std::string& token) {
    if (ParseStage(token)) {
        return "";
    }
    return "expected a normal stage's place in the list (0 first) or \"endless\", not \"" + token + "\"";
}

/// The rotation of `tokens` against the loaded stage list; false (said on standard error) when
/// one names no normal stage.
bool ResolveStages(const std::vector<std::string>& tokens, std::vector<SoakStage>& stages) {
    const int count = static_cast<int>(InfoManager::One->NormalStageList.size());
    if (tokens.empty()) {
        for (int index = 0; index < count; ++index) {
            stages.push_back({index});
        }
    }
    // Order and repeats are kept: "0,0,endless" makes a rotation of three that plays stage 0 twice
    // in a row. With three stages loaded, "2" passes and "3" is refused.
    for (const std::string& token : tokens) {
        const std::optional<SoakStage> stage = ParseStage(token);
        if (!stage || (stage->normalIndex && *stage->normalIndex >= count)) {
            std::cerr << "armorfront soak: --stages " << token << " names no normal stage (" << count
                      << " are loaded: 0 to " << count - 1 << ") and is not \"endless\"\n";
            return false;
        }
        stages.push_back(*stage);
    }
    // Reached only when no token was given and the list is empty. RunSoak takes the battle number
    // modulo the rotation's size, so an empty rotation must not get through.
    if (stages.empty()) {
        std::cerr << "armorfront soak: no normal stage is loaded\n";
        return false;
    }
    return true;
}

// The change and its percentage, both signed: 2000 to 2050 gives "+50 (+2.50 %)". From zero there
// is no percentage to take, so 0.00 is shown in place of a division by zero.
std::string Growth(double before, double after) {
    char text[64];
    const double change = after - before;
    std::snprintf(text, sizeof(text), "%+.0f (%+.2f %%)", change, before > 0 ? 100 * change / before : 0.0);
    return text;
}

/// Plays the battles of one soak run in one GameApp, and keeps what each left behind.
class SoakRun {
public:
    SoakRun(const SoakOptions& options, GameApp& game, HeadlessBattle& headless)
        : _options(options), _game(game), _headless(headless) {}

    bool ReachStageSelect();
    /// Plays battle `number` (from 1) on `stage`; false (said on standard error) when it could
    /// not be played to its end.
    bool PlayBattle(int number, const SoakStage& stage);
    /// Prints the summary, judging growth after the warm-up, which lasts two passes of
    /// `rotation` battles at least; the exit code.
    int Summarise(size_t rotation) const;

private:
    struct Outcome {
        std::string stage;
        std::string result;
        float battleTime = 0;
        int wave = 0;
        size_t units = 0;  ///< living units of both sides
    };

    bool _startBattle(const SoakStage& stage);
    Outcome _fight(int number);
    bool _leaveResult();
    /// Taps the button `button` gives whenever a person could, until `done` holds; false when
    /// it never did. (A panel finds its buttons when it first shows.)
    bool _tapUntil(const std::function<const engine::Button*()>& button, const std::function<bool()>& done);
    /// The battle's clock, units and waves so far.
    static void _noteBattle(Outcome& outcome);
    void _holdPlayer() const;
    MemorySample _sample() const { return MemorySample::Take(_game.World(), _options.heapCounter); }
    static void _printLine(int number, const Outcome& outcome, const MemorySample& sample);

    const SoakOptions& _options;
    GameApp& _game;
    HeadlessBattle& _headless;
    // One sample for each battle played and left again, in order; element 0 belongs to battle 1.
    std::vector<MemorySample> _afterBattles;
};

bool SoakRun::ReachStageSelect() {
    if (!_headless.ReachHome()) {
        return false;
    }
    const auto entry = [] { return UIController::One->LoadBattle->GetComponent<engine::Button>(); };
    if (!_tapUntil(entry, [] { return GameController::One->CurrentState == RunState::BattleStage; })) {
        std::cerr << "armorfront soak: the stage selection did not open from home\n";
        return false;
    }
    return true;
}

bool SoakRun::PlayBattle(int number, const SoakStage& stage) {
    if (!_startBattle(stage)) {
        return false;
    }
    const Outcome outcome = _fight(number);
    if (!_leaveResult()) {
        return false;
    }
    // Sampled only after the result is left and the battle's scene is gone, so that what still
    // counts here has outlived the battle. The outcome is noted earlier, in _fight, while the
    // battle is still there to ask.
    _afterBattles.push_back(_sample());
    _printLine(number, outcome, _afterBattles.back());
    return true;
}

bool SoakRun::_startBattle(const SoakStage& stage) {
    const engine::Button* start = UIController::One->EndlessMode;
    if (stage.normalIndex) {
        // The stage selection starts the stage the stored progress names.
        PlayerData::One->SetCurrentStageIndex(*stage.normalIndex);
        start = UIController::One->StageSelect;
    }
    const GameController& flow = *GameController::One;
    // Leaving BattleStage only shows that the tap took effect; whether the battle starts is
    // AwaitStart's answer.
    if (!_tapUntil([start] { return start; }, [&] { return flow.CurrentState != RunState::BattleStage; })) {
        std::cerr << "armorfront soak: the battle could not be started from the stage selection\n";
        return false;
    }
    return _headless.AwaitStart();
}

SoakRun::Outcome SoakRun::_fight(int number) {
    AutoPlayer player;
    BattleController& battle = *BattleController::One;
    double nextSample = _options.sampleSeconds;
    Outcome outcome;
    outcome.stage = battle.GetStageInfo() ? std::to_string(battle.GetStageInfo()->ID) : "-";
    bool timedOut = false;
    _game.RunHeadlessUntil(
        [&] {
            // The end is looked for first, so a battle that ended by its own rules is not marked
            // as timed out, even right at the limit.
            if (BattleReporter::BattleEnded()) {
                return true;
            }
            // The next mark moves by a fixed step, not from the time of the sample: with 300,
            // samples come at the first check at or past 300, 600 and 900, and a late one does not
            // shift those after it.
            if (_options.sampleSeconds > 0 && battle.GetBattlePass() >= nextSample) {
                _noteBattle(outcome);
                outcome.result = "running";
                _printLine(number, outcome, _sample());
                nextSample += _options.sampleSeconds;
            }
            if (battle.GetBattlePass() >= _options.maxSeconds) {
                // No rule of the game ends this battle; the way out is the result of a loss.
                timedOut = true;
                battle.BattleFailure();
                return true;
            }
            // Done on each check, before the player acts, so that units which joined since the
            // last check are covered too.
            if (_options.holdPlayer) {
                _holdPlayer();
            }
            HeadlessBattle::CloseOpenStory();
            player.Frame();
            return false;
        },
        HeadlessBattle::kMaxRealSeconds);
    _noteBattle(outcome);
    // Tested before BattleEnded, which could also hold after the forced loss and would then read
    // as a defeat.
    if (timedOut) {
        outcome.result = "timeout";
    } else if (BattleReporter::BattleEnded()) {
        outcome.result = BaseManager::One->IsBaseDead() ? "defeat" : "victory";
    } else {
        outcome.result = "stuck";  // the real-time guard ran out; the battle is left as it is
    }
    return outcome;
}

void SoakRun::_noteBattle(Outcome& outcome) {
    BattleController& battle = *BattleController::One;
    outcome.battleTime = battle.GetBattlePass();
    outcome.units = battle.GetAllToops().size();
    // Other managers fail the cast, so the wave stays 0 in a normal battle.
    if (auto* endless = dynamic_cast<EndlessBarracksManager*>(battle.GetBarracksManager())) {
        outcome.wave = endless->GetWavesSent();
    }
}

void SoakRun::_holdPlayer() const {
    for (TroopEntity* unit : BattleController::One->GetAllToops()) {
        // Units that still ignore damage are skipped, so a grant of kHoldSeconds is not made anew
        // on each check, only once the last has run out.
        if (unit->IsMy() && !unit->IsIgnoreDamage()) {
            unit->IgnoreDamage(kHoldSeconds);
        }
    }
}

bool SoakRun::_leaveResult() {
    const StageInfo* stage = BattleController::One->GetStageInfo();
    // Copied before the tap, since the battle's objects may be gone once the flow moves on.
    const std::string scene = stage ? stage->Scene : "";
    const GameController& flow = *GameController::One;
    const auto next = [] { return UIController::One->GameResultPanel->ContinueButton; };
    // Two waits in turn: taps bring the flow back to BattleStage, then the battle's scene must be
    // gone and the stage selection's button tappable. The state alone would be too early, as
    // PlayBattle samples memory next and the next battle begins with a tap.
    const bool left = _tapUntil(next, [&] { return flow.CurrentState == RunState::BattleStage; }) &&
                      _game.RunHeadlessUntil(
                          [&] {
                              return engine::SceneManager::FindScene(scene) == nullptr &&
                                     TouchHand::CanTap(UIController::One->StageSelect);
                          },
                          HeadlessBattle::kMaxRealSeconds);
    if (!left) {
        std::cerr << "armorfront soak: the result panel did not lead back to the stage selection\n";
    }
    return left;
}

bool SoakRun::_tapUntil(const std::function<const engine::Button*()>& button,
                        const std::function<bool()>& done) {
    return _game.RunHeadlessUntil(
        [&] {
            // Checked before the tap, so a state already reached costs no tap, and the tap that
            // reached it is not followed by another on a screen that has moved on.
            if (done()) {
                return true;
            }
            TouchHand::TapButton(button());
            return false;
        },
        HeadlessBattle::kMaxRealSeconds);
}

// The column widths must match those in _printLine.
void PrintHeader() {
    std::printf("%6s %5s %8s %8s %5s %6s %8s %11s %8s %9s %11s\n", "battle", "stage", "result", "battle_s",
                "wave", "units", "objects", "allocations", "heap_kb", "malloc_kb", "resident_kb");
}

// `field` picks blocks or bytes, and the division drops the rest: 2047 bytes in units of 1024 show
// as 1. Without a heap count the column shows "-".
std::string Counted(const std::optional<HeapCount>& live, long long HeapCount::*field, long long unit) {
    return live ? std::to_string((*live).*field / unit) : "-";
}

void SoakRun::_printLine(int number, const Outcome& outcome, const MemorySample& sample) {
    std::printf("%6d %5s %8s %8.1f %5d %6zu %8zu %11s %8s %9zu %11zu\n", number, outcome.stage.c_str(),
                outcome.result.c_str(), static_cast<double>(outcome.battleTime), outcome.wave, outcome.units,
                sample.liveObjects, Counted(sample.live, &HeapCount::blocks, 1).c_str(),
                Counted(sample.live, &HeapCount::bytes, 1024).c_str(), sample.mallocBytes / 1024,
                sample.residentBytes / 1024);
    // Flushed line by line, so that progress shows at once through a pipe and is kept if a later
    // battle ends the process.
    std::fflush(stdout);
}

int SoakRun::Summarise(size_t rotation) const {
    // The first battle on a map, or against a kind of troop, reads its templates for good, and
    // the containers kept from battle to battle grow to the largest battle of each stage, which
    // the second pass through the stages mostly brings: the warm-up lasts two passes at least.
    const size_t warmUp = std::max(static_cast<size_t>(_options.warmUp), 2 * rotation);
    // At least one battle must follow the baseline. Twelve stages need a warm-up of 24, so a run
    // of 20 battles ends here, with exit code 0.
    if (_afterBattles.size() <= warmUp) {
        std::printf("%zu battles played, none after the warm-up of %zu: nothing to judge\n",
                    _afterBattles.size(), warmUp);
        return 0;
    }
    // The rotation holds at least one stage, so warmUp is 2 or more and the index cannot wrap.
    const MemorySample& before = _afterBattles[warmUp - 1];
    const MemorySample& after = _afterBattles.back();
    const auto counted = [&](long long HeapCount::*field, double unit) {
        return before.live && after.live ? Growth(static_cast<double>((*before.live).*field) / unit,
                                                  static_cast<double>((*after.live).*field) / unit)
                                         : std::string("-");
    };
    std::printf(
        "after the warm-up (battle %zu to %zu): objects %s, allocations %s, heap_kb %s, malloc_kb %s, "
        "resident_kb %s\n",
        warmUp, _afterBattles.size(),
        Growth(static_cast<double>(before.liveObjects), static_cast<double>(after.liveObjects)).c_str(),
        counted(&HeapCount::blocks, 1).c_str(), counted(&HeapCount::bytes, 1024).c_str(),
        Growth(before.mallocBytes / 1024.0, after.mallocBytes / 1024.0).c_str(),
        Growth(before.residentBytes / 1024.0, after.residentBytes / 1024.0).c_str());
    const std::vector<std::string> grown = GrownMeasures(before, after, _options.allowedGrowth);
    if (grown.empty()) {
        std::printf("memory is flat: nothing grew by more than %.2f %% after the warm-up\n",
                    100 * _options.allowedGrowth);
        return 0;
    }
    std::string names;
    for (const std::string& name : grown) {
        names += (names.empty() ? "" : ", ") + name;
    }
    std::printf("memory grew after the warm-up: %s by more than %.2f %%\n", names.c_str(),
                100 * _options.allowedGrowth);
    return 2;
}

}  // namespace

std::vector<std::string> GrownMeasures(const MemorySample& before, const MemorySample& after,
                                       double allowedGrowth) {
    // Strictly more than the allowance: at 0.01, 1000 may become 1005 but not 1011. From zero, any
    // rise counts.
    const auto grew = [&](double from, double to) { return to > from * (1 + allowedGrowth); };
    std::vector<std::string> grown;
    if (grew(static_cast<double>(before.liveObjects), static_cast<double>(after.liveObjects))) {
        grown.emplace_back("objects");
    }
    if (before.live && after.live) {
        if (grew(static_cast<double>(before.live->blocks), static_cast<double>(after.live->blocks))) {
            grown.emplace_back("allocations");
        }
        if (grew(static_cast<double>(before.live->bytes), static_cast<double>(after.live->bytes))) {
            grown.emplace_back("heap");
        }
    }
    return grown;
}

// The options are bound by reference and written during parsing, so `options` must outlive it.
// allowedGrowth and heapCounter have no switch here and keep what the caller set.
CLI::App* AddSoakCommand(CLI::App& app, SoakOptions& options) {
    CLI::App* soak = app.add_subcommand("soak", "play many battles in one process and watch its memory");
    soak->add_option("--battles", options.battles, "battles to play (default 20)")
        ->check(CLI::PositiveNumber);
    soak->add_option("--stages", options.stages,
                     "comma-separated normal stages by their place in the list (0 first) or \"endless\", "
                     "played in turn (default: every normal stage)")
        ->delimiter(',')
        ->check(CLI::Validator(CheckStageToken, "LIST"));
    soak->add_option("--max-seconds", options.maxSeconds, "end a battle as lost after this much battle time")
        ->check(CLI::PositiveNumber);
    // Zero is refused, so sampling during a battle is turned off by leaving the option out.
    soak->add_option("--sample-seconds", options.sampleSeconds,
                     "also sample memory this often during a battle")
        ->check(CLI::PositiveNumber);
    soak->add_flag("--hold-player", options.holdPlayer,
                   "keep the player's base and units invulnerable, so that a battle lasts to --max-seconds");
    soak->add_option("--warm-up", options.warmUp, "battles before growth counts (default 5)")
        ->check(CLI::PositiveNumber);
    return soak;
}

int RunSoak(SoakOptions options) {
    // A soak never touches the player's stored progress.
    const ScratchDataDirectory scratch(options.game, "soak");
    // A fixed seed lets runs that name none start alike, so their figures can be compared.
    if (!options.game.seed) {
        options.game.seed = 1;
    }
    // Declared after the scratch directory, so the game is destroyed before it.
    GameApp game(options.game);
    if (!game.DataDirectoryFailure().empty()) {
        return 1;  // said on standard error
    }
    HeadlessBattle headless(game, "soak");
    SoakRun run(options, game, headless);
    std::vector<SoakStage> stages;
    // The order matters: the stage list is read only once the game has come as far as the stage
    // selection.
    if (!run.ReachStageSelect() || !ResolveStages(options.stages, stages)) {
        return 1;
    }
    PrintHeader();
    for (int battle = 0; battle < options.battles; ++battle) {
        // Battles go round the list: with three stages, battles 1 to 4 play entries 0, 1, 2 and 0.
        if (!run.PlayBattle(battle + 1, stages[static_cast<size_t>(battle) % stages.size()])) {
            return 1;
        }
    }
    return run.Summarise(stages.size());
}

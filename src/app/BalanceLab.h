#pragma once
// `armorfront balance`: the designers' balance lab. Plays every chosen normal stage over seeds
// 1 to N with the built-in player and with no player, each battle a `simulate` process of its
// own writing its timeline and report (BattleTimeline.h), many at a time, and has
// tools/balance_report.py draw the report page from them: win rates with their 95 % Wilson
// intervals, battle times, funds and army over battle time, what each unit type is worth for
// its price; with a second table set, both side by side. The same battles can be handed to
// another job runner as a plan of command lines, and their outputs made into the report.

#include "app/GameApp.h"

#include <filesystem>
#include <string>
#include <vector>

struct BalanceOptions {
    /// The first table set's source (tableSource, tableServer), the assets and the log.
    GameOptions game;
    std::string stages;                 ///< "0,2,5-7": places in the normal stage list; empty: every stage
    int seeds = 10;                     ///< seeds 1 to this
    int jobs = 1;                       ///< battles played at once
    std::filesystem::path compare;      ///< the second table set's folder; empty: none
    std::filesystem::path out;          ///< where the report goes (DIR/index.html)
    bool plan = false;                  ///< print the battles' commands instead of playing them
    std::filesystem::path fromResults;  ///< build the report from these outputs, playing nothing
    std::string binary;                 ///< how the plan's commands name this program (as it was called)
};

/// One battle of a sweep.
struct PlannedBattle {
    std::string label;  ///< the table set: "base", or "compare"
    int stageIndex = 0;
    std::string player;  ///< "auto" or "idle"
    int seed = 1;
    /// The `simulate` command after the program's name; it writes the battle's timeline and
    /// then its report on standard output.
    std::vector<std::string> arguments;
    /// A file name for its output: "base-stage00-auto-seed0001.jsonl".
    std::string OutputName() const;
};

class BalanceLab {
public:
    explicit BalanceLab(BalanceOptions options) : _options(std::move(options)) {}

    /// The command; returns its exit code (what went wrong is said on standard error).
    int Run();

    /// The battles of the options' stages (already checked), in this order: table set, stage,
    /// player (auto, then idle), seed.
    std::vector<PlannedBattle> Plan(const std::vector<int>& stages) const;
    /// "0,2,5-7" as the stage places it names, in order and once each; false (with `error`
    /// saying why) for a list that does not read, or that names a place outside 0 to
    /// `stageCount` - 1.
    static bool ParseStages(const std::string& list, int stageCount, std::vector<int>& stages,
                            std::string& error);

private:
    /// The stages to play, checked against both table sets; false (said) when they do not
    /// hold them.
    bool _chooseStages(std::vector<int>& stages) const;
    /// Plays `battles` into `results`; false (said) when one fails.
    bool _play(const std::vector<PlannedBattle>& battles, const std::filesystem::path& results) const;
    /// Runs the report generator on `results`; `played` and `seconds` say how many battles were
    /// played and in how long (0 when they were not played here).
    int _report(const std::filesystem::path& results, size_t played, double seconds) const;
    /// The arguments that give `simulate` the table set of `label`.
    std::vector<std::string> _sourceArguments(const std::string& label) const;

    BalanceOptions _options;
};

/// Entry point of the command; returns the exit code.
int RunBalance(BalanceOptions options);

/*
 * Turns the options into a sweep of battles, runs each as a child process of this same program and
 * passes the output files to a Python script. Run takes the steps in order: the tables are loaded
 * to check the stages, Plan expands them into command lines, _play clears old outputs and runs the
 * commands, and _report starts the script on the results folder. Printing the plan stops after the
 * second step, and a report from earlier results goes straight to the last. A battle hands its
 * results back only through the files that OutputName names.
 */
#include "app/BalanceLab.h"

#include "app/Commands.h"
#include "app/ProcessPool.h"
#include "tables/InfoManager.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>
#include <system_error>

namespace {

constexpr const char* kPlayers[] = {"auto", "idle"};
/// Debian's interpreter, which has Debian's matplotlib (another python3 on the PATH may not).
constexpr const char* kPython = "/usr/bin/python3";

// Pads with zeros on the left, so that names sort by number: 7 at width 2 gives 07. A longer
// number is kept whole, so 12345 at width 4 stays 12345.
std::string Padded(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(text.size() < static_cast<size_t>(width) ? width - text.size() : 0, '0') + text;
}

// The normal stages of one table set, or -1 when its tables did not load.
int NormalStageCount(const GameOptions& options) {
    GameApp game(options);
    if (!LoadTables(game)) {
        return -1;
    }
    return static_cast<int>(InfoManager::One->NormalStageList.size());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads one whole number of a stage list; false unless all of `text` is one.
bool ReadPlace(const std::string& text, int& place) {
    // At most six digits keeps the value to 999999, which an int holds, so stoi cannot throw. The
    // test for empty text is what refuses "3-" and "-3", where one side of the dash is missing.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    place = std::stoi(text);
    return true;
}

// Shows the sweep's progress on a terminal, at most once a second.
ProcessPool::Progress TerminalProgress() {
    // Without a terminal no progress is shown, as a line rewritten by carriage returns would only
    // clutter a log.
    if (!isatty(STDERR_FILENO)) {
        return {};
    }
    // Copies of the callback share this time through the pointer, so the once-a-second limit holds
    // across them.
    auto shown = std::make_shared<std::chrono::steady_clock::time_point>();
    return [shown](size_t ended, size_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (ended == total || now - *shown >= std::chrono::seconds(1)) {
            *shown = now;
            std::cerr << "\rbalance: " << ended << " of " << total << " battles played"
                      << (ended == total ? "\n" : "") << std::flush;
        }
    };
}

}  // namespace

// Label, stage, player and seed together make the name unique within a sweep, so battles running
// at once do not write to the same file.
std::string PlannedBattle::OutputName() const {
    return label + "-stage" + Padded(stageIndex, 2) + "-" + player + "-seed" + Padded(seed, 4) + ".jsonl";
}

// Collects the places in a set, which sorts them and drops repeats: with ten stages, "5-7,0,6"
// gives 0, 5, 6, 7. One bad item refuses the whole list, and `stages` is written only on success.
bool BalanceLab::ParseStages(const std::string& list, int stageCount, std::vector<int>& stages,
                             std::string& error) {
    std::set<int> chosen;
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        // A single place is read into both ends, so "4" is the range 4 to 4. Only the first dash
        // splits: "1-2-3" leaves "2-3" as the second number, which ReadPlace refuses, as it does
        // the empty item in "0,,2".
        const size_t dash = item.find('-');
        int first = 0;
        int last = 0;
        const bool read = dash == std::string::npos ? ReadPlace(item, first) && ReadPlace(item, last)
                                                    : ReadPlace(item.substr(0, dash), first) &&
                                                          ReadPlace(item.substr(dash + 1), last);
        if (!read || last < first) {
            error = "expected stage places such as 0,2,5-7, not \"" + list + "\"";
            return false;
        }
        // Tested before the range is expanded, so "0-999999" is refused without inserting a
        // million places.
        if (last >= stageCount) {
            error = "stage " + std::to_string(last) + " is not there: the tables have " +
                    std::to_string(stageCount) + " normal stages (0 to " + std::to_string(stageCount - 1) +
                    ")";
            return false;
        }
        for (int place = first; place <= last; ++place) {
            chosen.insert(place);
        }
    }
    if (chosen.empty()) {
        error = "expected stage places such as 0,2,5-7, not \"" + list + "\"";
        return false;
    }
    stages.assign(chosen.begin(), chosen.end());
    return true;
}

// Three stages, ten seeds and a second table set make 2 x 3 x 2 x 10 = 120 battles. Both table
// sets get the same stages, players and seeds, so their results can be set side by side.
std::vector<PlannedBattle> BalanceLab::Plan(const std::vector<int>& stages) const {
    std::vector<std::string> labels = {"base"};
    if (!_options.compare.empty()) {
        labels.push_back("compare");
    }
    std::vector<PlannedBattle> battles;
    for (const std::string& label : labels) {
        for (int stage : stages) {
            for (const char* player : kPlayers) {
                for (int seed = 1; seed <= _options.seeds; ++seed) {
                    PlannedBattle battle{label, stage, player, seed, {}};
                    battle.arguments = {
                        "simulate", "--stage", std::to_string(stage), "--seed", std::to_string(seed),
                        "--player", player,    "--timeline",          "-",      "--label",
                        label};
                    for (std::string& argument : _sourceArguments(label)) {
                        battle.arguments.push_back(std::move(argument));
                    }
                    battles.push_back(std::move(battle));
                }
            }
        }
    }
    return battles;
}

std::vector<std::string> BalanceLab::_sourceArguments(const std::string& label) const {
    std::vector<std::string> arguments;
    const GameOptions& game = _options.game;
    if (!game.assetRoot.empty()) {
        arguments.insert(arguments.end(), {"--assets", game.assetRoot.string()});
    }
    // The second set replaces the first one's source altogether. For the base a folder wins over a
    // server, and with neither `simulate` gets no source argument.
    if (label == "compare") {
        arguments.insert(arguments.end(), {"--source", _options.compare.string()});
    } else if (!game.tableSource.empty()) {
        arguments.insert(arguments.end(), {"--source", game.tableSource.string()});
    } else if (!game.tableServer.empty()) {
        arguments.insert(arguments.end(), {"--table-server", game.tableServer});
    }
    return arguments;
}

bool BalanceLab::_chooseStages(std::vector<int>& stages) const {
    const int count = NormalStageCount(_options.game);
    if (count < 0) {
        return false;
    }
    // Has to stop here, because the default list below would otherwise read "0--1".
    if (count == 0) {
        std::cerr << "armorfront balance: the tables have no normal stage to play\n";
        return false;
    }
    std::string error;
    // With 12 stages the default is "0-11", which then passes through the same check as a typed
    // list.
    const std::string list = _options.stages.empty() ? "0-" + std::to_string(count - 1) : _options.stages;
    if (!ParseStages(list, count, stages, error)) {
        std::cerr << "armorfront balance: --stages: " << error << "\n";
        return false;
    }
    if (_options.compare.empty()) {
        return true;
    }
    GameOptions compare = _options.game;
    compare.tableServer.clear();
    compare.tableSource = _options.compare;
    const int compareCount = NormalStageCount(compare);
    if (compareCount < 0) {
        return false;
    }
    // ParseStages leaves the places in rising order, so testing the last covers them all: stage 11
    // is refused when the second set has 11 stages, 0 to 10.
    if (stages.back() >= compareCount) {
        std::cerr << "armorfront balance: --compare " << _options.compare.string() << " has " << compareCount
                  << " normal stages, so not stage " << stages.back() << "\n";
        return false;
    }
    return true;
}

bool BalanceLab::_play(const std::vector<PlannedBattle>& battles,
                       const std::filesystem::path& results) const {
    std::error_code error;
    std::filesystem::create_directories(results, error);
    if (!error) {
        // The outputs of an earlier sweep would join this one's report.
        for (const auto& entry : std::filesystem::directory_iterator(results, error)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".jsonl") || name.ends_with(".jsonl.err")) {
                std::filesystem::remove(entry.path(), error);
            }
        }
    }
    if (error) {
        std::cerr << "armorfront balance: cannot make " << results.string() << " ready: " << error.message()
                  << "\n";
        return false;
    }
    // The link names the running binary, so the battles use this very program whatever name or
    // working directory it was called with.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::vector<PooledCommand> commands;
    for (const PlannedBattle& battle : battles) {
        PooledCommand command{
            {self}, results / battle.OutputName(), results / (battle.OutputName() + ".err")};
        command.arguments.insert(command.arguments.end(), battle.arguments.begin(), battle.arguments.end());
        commands.push_back(std::move(command));
    }
    const PoolFailure failure = ProcessPool::Run(commands, _options.jobs, TerminalProgress());
    if (!failure.why.empty()) {
        std::cerr << "armorfront balance: a battle failed (" << failure.why << "): " << failure.command
                  << "\n"
                  << failure.errors;
        return false;
    }
    return true;
}

int BalanceLab::_report(const std::filesystem::path& results, size_t played, double seconds) const {
    std::vector<std::string> arguments = {kPython,     ARMORFRONT_SOURCE_TOOLS "/balance_report.py",
                                          "--results", results.string(),
                                          "--out",     _options.out.string(),
                                          "--jobs",    std::to_string(_options.jobs)};
    // For earlier results `played` is 0, and the script then gets neither figure instead of a
    // misleading zero.
    if (played > 0) {
        arguments.insert(arguments.end(),
                         {"--played", std::to_string(played), "--seconds", std::to_string(seconds)});
    }
    const PoolFailure failure = ProcessPool::Run({PooledCommand{arguments, "", ""}}, 1, {});
    // The cases are told apart by how `why` begins, so these prefixes have to match the wording
    // ProcessPool uses.
    if (failure.why.starts_with("exit code")) {
        return 1;  // the generator said why
    }
    if (!failure.why.empty()) {
        std::cerr << "armorfront balance: the report was not made (" << failure.why
                  << "): " << failure.command << "\n";
        if (failure.why.starts_with("it did not start")) {
            std::cerr << "(it needs Debian's python3 and python3-matplotlib, which scripts/install-deps "
                         "installs)\n";
        }
        return 1;
    }
    return 0;
}

int BalanceLab::Run() {
    // Tested first, so it wins over a plan and needs no tables.
    if (!_options.fromResults.empty()) {
        return _report(_options.fromResults, 0, 0);
    }
    std::vector<int> stages;
    if (!_chooseStages(stages)) {
        return 1;
    }
    const std::vector<PlannedBattle> battles = Plan(stages);
    // The stages are already checked here, so a printed plan names only places the tables hold.
    if (_options.plan) {
        for (const PlannedBattle& battle : battles) {
            std::vector<std::string> line = {_options.binary};
            line.insert(line.end(), battle.arguments.begin(), battle.arguments.end());
            std::cout << ShellCommandLine(line) << "\n";
        }
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path results = _options.out / "results";
    if (!_play(battles, results)) {
        return 1;
    }
    return _report(results, battles.size(), SecondsSince(start));
}

int RunBalance(BalanceOptions options) {
    return BalanceLab(std::move(options)).Run();
}

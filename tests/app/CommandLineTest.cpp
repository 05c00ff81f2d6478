// The armorfront binary's table tools, and `simulate` with its built-in player: on the shipped
// tables, pinned by a reviewed report, and on edited tables where a battle ends at once or
// never starts. Every run keeps its settings and statistics in a folder of its own.

#include "platform/TempDirectory.h"
#include "platform/http/TableServer.h"
#include "support/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::BinaryRun;
using testing_support::EditedTables;
using testing_support::kShippedTables;
using testing_support::RunBinary;

// Troop record ID -> kind, from the first two columns of the shipped troop table.
std::map<int, int> ShippedTroopKinds() {
    // Reads the table directly rather than through the binary, so the kinds that the tests compare
    // with come from the file itself. Should an ID occur twice, the later row wins.
    std::ifstream table(kShippedTables / "troop.txt");
    std::map<int, int> kinds;
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream cells(line);
        std::string id;
        std::string kind;
        // A blank line yields no first cell and is passed over. Both cells must start with a
        // number, since std::stoi throws otherwise.
        if (std::getline(cells, id, ',') && std::getline(cells, kind, ',')) {
            kinds[std::stoi(id)] = std::stoi(kind);
        }
    }
    return kinds;
}

/// Only the column names of `text`: a table without records.
void KeepHeader(std::string& text) {
    // The line break itself stays, so rows can be appended straight after it, as the endless wave
    // test does. The text must contain a line break: without one, find returns npos, npos + 1
    // wraps to 0 and the whole text is erased.
    text.erase(text.find('\n') + 1);
}

/// Every stage of the stage table with an enemy budget of 0: each battle is won in its first step.
void NoEnemies(std::string& text) {
    // Takes the text apart into rows and cells, sets one cell in each row and joins it again.
    // Splitting at each comma means that a cell cannot hold a quoted comma.
    std::istringstream lines(text);
    std::string header;
    std::getline(lines, header);
    std::vector<std::string> names;
    std::istringstream headerCells(header);
    for (std::string name; std::getline(headerCells, name, ',');) {
        names.push_back(name);
    }
    // The column is found by its name, so it may move within the table. If no column has that
    // name, the index equals the number of names, and the size check below leaves rows no wider
    // than the header unchanged.
    const size_t budget = std::find(names.begin(), names.end(), "敌军总人口") - names.begin();
    std::string edited = header + "\n";
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        // getline gives no cell after a final comma, so a row ending in an empty cell is written
        // back without that comma: "1,2," becomes "1,2".
        for (std::string cell; std::getline(row, cell, ',');) {
            cells.push_back(cell);
        }
        // A row too short to reach the budget column, a blank line among them, is copied without a
        // change.
        if (cells.size() > budget) {
            cells[budget] = "0";
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            // The comma goes before each cell but the first, so a row of three cells gets two
            // commas and none at its end.
            edited += (i ? "," : "") + cells[i];
        }
        edited += "\n";
    }
    text = edited;
}

}  // namespace

TEST(CommandLine, ShippedTablesValidate) {
    const BinaryRun run = RunBinary("tables validate");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

namespace {

// The base address of a table server that has just stopped: every request to it is refused.
std::string ClosedServerUrl() {
    // Starting the server first yields an address that really was in use. The address is read
    // while the server still runs. It ends in a slash, which is why the tests append a table's
    // name to it directly.
    engine::TableServer server(kShippedTables);
    EXPECT_TRUE(server.Start());
    const std::string url = server.BaseUrl();
    server.Stop();
    return url;
}

}  // namespace

// Three sources go through the same checks: a folder with one bad cell, a server that refuses
// connections and an address that is no URL. The first has to count one problem for the cell, the
// others one for each table that did not load.
TEST(CommandLine, ValidateCountsEveryTableThatDidNotLoadAndEveryFailingCell) {
    const testing_support::TempDirectory scratch;
    std::string troops = testing_support::ReadFile(kShippedTables / "troop.txt");
    const size_t row = troops.find('\n') + 1;  // the first troop, line 2
    size_t hp = row;
    // Each pass moves to the character after the next comma, so 29 passes from the first cell end
    // at the start of the 30th, the column 30 that the expected message names.
    for (int comma = 0; comma < 29; ++comma) {
        hp = troops.find(',', hp) + 1;
    }
    // "12x" begins with digits, so a reader that stops at the first other character would accept
    // it as 12. The expected message requires the whole cell to be a number.
    troops.replace(hp, troops.find(',', hp) - hp, "12x");
    // The copy has to come before the edited troop table is written: copying without an overwrite
    // option fails on a file that already exists.
    std::filesystem::copy(kShippedTables, scratch.Path() / "edited");
    scratch.Write("edited/troop.txt", troops);

    const std::string closed = ClosedServerUrl();
    struct Case {
        std::string source;
        std::string expected;
        std::string count;
    };
    // The line breaks around each count make it match a whole line, so "23 problems" cannot be
    // found inside a longer number such as "123 problems".
    const std::vector<Case> cases = {
        {"--source " + (scratch.Path() / "edited").string(),
         "troop.txt line 2, column 30 HP (生命): \"12x\" is not a whole number", "\n1 problem\n"},
        {"--table-server " + closed,
         "endless.txt did not load from " + closed + "endless.txt: ", "\n23 problems\n"},
        {"--table-server no-address/",
         "troop.txt did not load from no-address/troop.txt: unsupported address", "\n23 problems\n"},
    };
    for (const Case& c : cases) {
        const BinaryRun run = RunBinary("tables validate " + c.source);
        EXPECT_EQ(run.exitCode, 1) << c.source;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.count), std::string::npos) << run.output;
    }
}

// Unlike validating, these two commands carry on without their tables and exit with 0, so the
// warning on the error stream is what tells a user that the data is missing.
TEST(CommandLine, DumpAndHeadlessSayWhichTablesDidNotLoad) {
    const std::string closed = ClosedServerUrl();
    for (const std::string command : {"tables dump", "--headless"}) {
        const BinaryRun run = RunBinary(command + " --table-server " + closed);
        EXPECT_EQ(run.exitCode, 0) << command;  // loading goes on without the tables
        const std::string& said = run.errors;
        EXPECT_NE(said.find("armorfront: 23 of the 23 tables did not load;"), std::string::npos) << said;
        // The line break and two spaces before the name pin the layout: one indented line for a
        // table, below the line with the total.
        EXPECT_NE(said.find("\n  troop.txt did not load from " + closed + "troop.txt: "), std::string::npos)
            << said;
        EXPECT_NE(said.find("\n  endless.txt did not load from "), std::string::npos) << said;
    }
}

TEST(CommandLine, DumpIsTheSameFromResourcesFolderAndServer) {
    engine::TableServer server(kShippedTables);
    ASSERT_TRUE(server.Start());
    const BinaryRun fromResources = RunBinary("tables dump");
    const BinaryRun fromFolder = RunBinary("tables dump --source " + kShippedTables.string());
    const BinaryRun fromServer = RunBinary("tables dump --table-server " + server.BaseUrl());
    // The server has to run until the third dump is done. The exit codes are checked only after it
    // has stopped, because a failed ASSERT leaves the test at once.
    server.Stop();
    ASSERT_EQ(fromResources.exitCode, 0);
    ASSERT_EQ(fromFolder.exitCode, 0);
    ASSERT_EQ(fromServer.exitCode, 0);

    nlohmann::ordered_json resources = nlohmann::ordered_json::parse(fromResources.output);
    nlohmann::ordered_json folder = nlohmann::ordered_json::parse(fromFolder.output);
    nlohmann::ordered_json served = nlohmann::ordered_json::parse(fromServer.output);
    // This count depends on the source, 24 for the resources and the folder but 23 for the server,
    // so it is checked by itself and then erased. Left in, it would make the last comparison fail.
    EXPECT_EQ(resources["Process"], 24);
    EXPECT_EQ(folder["Process"], 24);
    EXPECT_EQ(served["Process"], 23);
    EXPECT_GT(resources["TroopDic"].size(), 10u);
    for (auto* dump : {&resources, &folder, &served}) {
        dump->erase("Process");
    }
    // Ordered JSON objects compare their members in sequence, so the dumps must agree in the order
    // of their keys as well as in their values.
    EXPECT_EQ(resources, folder);
    EXPECT_EQ(resources, served);
}

// Checks the way to the home screen by the text printed on it: the stage change near the start,
// the arrival, and a record count that is printed with the tables loaded.
TEST(CommandLine, HeadlessReachesHomeAndCountsRecords) {
    const BinaryRun run = RunBinary("--headless");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("GameStage:Logo->GameLoading"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("home screen reached"), std::string::npos);
    EXPECT_NE(run.output.find("NormalStageList: "), std::string::npos);
}

TEST(CommandLine, SimulateIsRepeatableAndAnIdlePlayerLoses) {
    const std::string arguments = "simulate --stage 0 --seed 5 --player idle --max-seconds 900";
    const BinaryRun first = RunBinary(arguments);
    const BinaryRun second = RunBinary(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.output, second.output) << "same arguments, same report";

    // Ordered JSON keeps the keys as they were printed. The comparison below therefore fixes their
    // order too, while plain nlohmann::json would sort them by name and hide a change of order.
    const nlohmann::ordered_json report = nlohmann::ordered_json::parse(first.output);
    std::vector<std::string> keys;
    for (const auto& [key, value] : report.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"stage", "stageIndex", "mode", "seed", "result", "battleTime",
                                              "destroyedTanks", "destroyedDefenders", "wave", "trained",
                                              "funds", "stateHash"}));
    EXPECT_EQ(report["mode"], "normal");
    EXPECT_EQ(report["seed"], 5);
    EXPECT_EQ(report["result"], "defeat") << "nobody defends the base";
    // An idle player trains nothing, and the report then holds an empty list under this key rather
    // than leaving the key out.
    EXPECT_EQ(report["trained"].size(), 0u);
}

// The parent of the assets folder is taken as the root of the source tree. The macro must not end
// in a slash, since parent_path() would then only drop the slash and stay inside the assets
// folder.
const std::filesystem::path kPinnedReport =
    std::filesystem::path(ARMORFRONT_SOURCE_ASSETS).parent_path() / "tests/app/SimulateStage0Seed1Auto.json";

// The whole report of one battle of the built-in player, checked by hand: the first stage
// (ID 1, 36 enemy space) won after about 245 s, every kind but the anti-tank gun trained. A
// rule, a table or the battle screen's layout (the built-in player taps through it) changed on
// purpose changes it: review the new report and write it with
//   build/armorfront simulate --stage 0 --seed 1 --player auto > tests/app/SimulateStage0Seed1Auto.json
TEST(CommandLine, SimulateGivesThePinnedReportOfOneBattle) {
    // The comparison covers the raw output, down to spacing and the final line break, so a change
    // of formatting alone also fails here.
    const BinaryRun run = RunBinary("simulate --stage 0 --seed 1 --player auto");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, testing_support::ReadFile(kPinnedReport));
}

// The battle's maths is the game's own, so another C library's rounding (here: each inexact
// sine, arc tangent, power or logarithm an ulp off) leaves the report as it is, to the byte.
TEST(CommandLine, SimulateGivesThePinnedReportWhateverTheCLibraryRounds) {
    // The second argument sets an environment variable for the run, and LD_PRELOAD makes the
    // dynamic loader put the named library ahead of the C library. The macro must be a string
    // literal, as it is joined to the text before it.
    const BinaryRun run =
        RunBinary("simulate --stage 0 --seed 1 --player auto", "LD_PRELOAD=" ARMORFRONT_NUDGED_C_MATHS);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Shows that the nudged library really was in use. The loader only warns about a library it
    // cannot preload and runs the program anyway, so without this check the test could pass on the
    // ordinary maths.
    ASSERT_EQ(run.errors, "nudged C maths loaded\n");
    EXPECT_EQ(run.output, testing_support::ReadFile(kPinnedReport));
}

namespace {

// Expects one complete JSON value on each line. A final line break adds no record, but a blank
// line in between makes parse throw and fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> records;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        records.push_back(nlohmann::json::parse(line));
    }
    return records;
}

}  // namespace

// The timeline of the pinned battle leaves the battle as it was, to its state hash, and what it
// tells adds up to the battle's report.
TEST(CommandLine, SimulateTimelineLeavesTheBattleAsItWasAndAddsUpToItsReport) {
    const testing_support::TempDirectory folder;
    const std::filesystem::path file = folder.Path() / "timeline.jsonl";
    // The text ends in a space so that either a file name or "-" can follow as the value of
    // --timeline.
    const std::string battle = "simulate --stage 0 --seed 1 --player auto --label sweep --timeline ";
    const BinaryRun run = RunBinary(battle + file.string());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The same pinned report as without a timeline, state hash included, shows that writing one
    // does not disturb the battle.
    EXPECT_EQ(run.output, testing_support::ReadFile(kPinnedReport));
    const std::string timeline = testing_support::ReadFile(file);
    EXPECT_EQ(RunBinary(battle + "-").output, timeline + run.output) << "-: the timeline, then the report";

    const nlohmann::json report = nlohmann::json::parse(run.output);
    const std::vector<nlohmann::json> records = JsonLines(timeline);
    ASSERT_GT(records.size(), 2u);
    nlohmann::json header = records.front();
    // The value under "tables" is checked for its length alone and then removed, so that the rest
    // of the header can be compared exactly and an unexpected extra key is noticed.
    EXPECT_EQ(header["tables"].get<std::string>().size(), 16u) << header;
    header.erase("tables");
    EXPECT_EQ(header,
              nlohmann::json::parse(R"({"kind": "battle", "label": "sweep", "stage": 1, "name": "麦田初阵",
        "stageIndex": 0, "mode": "normal", "seed": 1, "player": "auto"})"));
    EXPECT_EQ(records.back(),
              (nlohmann::json{{"kind", "end"}, {"t", report["battleTime"]}, {"result", "victory"}}));

    std::map<int, int> trained;
    std::map<std::string, int> kinds;
    std::map<std::string, int> destroyed;  // by side
    std::map<std::string, int> tallied;    // units of each side
    std::map<std::string, int> talliedLost;
    std::vector<double> samples;
    nlohmann::json last;
    // Holds the time of the latest record that had one. A record may share its time with the one
    // before but not go back: 3.0, 3.0, 3.5 passes and 3.0, 2.9 fails. The battle header has no
    // "t" and is skipped by the check.
    double clock = 0;
    for (const nlohmann::json& record : records) {
        const std::string kind = record["kind"];
        ++kinds[kind];
        if (record.contains("t")) {
            EXPECT_GE(record["t"].get<double>(), clock) << "in the order they came: " << record;
            clock = record["t"];
        }
        if (kind == "trained") {
            ++trained[record["unit"].get<int>()];
        } else if (kind == "destroyed") {
            ++destroyed[record["side"].get<std::string>()];
            // The cause is either an object describing the unit that did it, which must then
            // belong to the other side, or the plain string "bombardment".
            if (record["by"].is_object()) {
                EXPECT_NE(record["by"]["side"], record["side"]) << record;
            } else {
                EXPECT_EQ(record["by"], "bombardment") << record;
            }
        } else if (kind == "sample") {
            samples.push_back(record["t"]);
            last = record;
        } else if (kind == "tally") {
            // A side may have several tally records, so their numbers are added up. A map entry
            // that is new starts at 0.
            tallied[record["side"]] += record["units"].get<int>();
            talliedLost[record["side"]] += record["lost"].get<int>();
        }
    }
    std::map<int, int> reported;
    // The report lists trained units as pairs of unit ID and number, such as [310, 4]. As a map
    // they can be compared with the counts of the "trained" records whatever their order. A pair
    // with the number 0 would fail, since the timeline has no record to match it.
    for (const auto& entry : report["trained"]) {
        reported[entry[0].get<int>()] = entry[1].get<int>();
    }
    EXPECT_EQ(trained, reported);
    // The enemy's losses are told in three ways that must agree: the report's tanks plus
    // defenders, the single "destroyed" records and the tallies' lost units.
    EXPECT_EQ(destroyed["enemy"],
              report["destroyedTanks"].get<int>() + report["destroyedDefenders"].get<int>());
    EXPECT_EQ(talliedLost["enemy"], destroyed["enemy"]);
    EXPECT_EQ(talliedLost["player"], destroyed["player"]);
    int trainedUnits = 0;
    for (const auto& [id, units] : trained) {
        trainedUnits += units;
    }
    // Each unit tallied for the player must come from a "trained" record. Units that appeared by
    // some other way would make the tally larger.
    EXPECT_EQ(tallied["player"], trainedUnits);
    EXPECT_GT(kinds["support"], 0) << "the built-in player calls supports";
    EXPECT_GT(kinds["fortTaken"], 0) << "and takes forts";
    EXPECT_GT(kinds["wave"], 0);

    // The checks below take the first sample and compare neighbours, so too short a list has to
    // end the test here instead of being read out of range.
    ASSERT_GT(samples.size(), 2u);
    EXPECT_LT(samples.front(), 1.0);
    // The last sample is left out because it is taken when the battle ends, not when a new second
    // begins. With samples at 0.0, 1.0, 2.0 and 2.6 the loop compares 1.0 with 0.0 and 2.0 with
    // 1.0, and stops before 2.6.
    for (size_t i = 1; i + 1 < samples.size(); ++i) {
        EXPECT_EQ(std::floor(samples[i]), std::floor(samples[i - 1]) + 1)
            << "one sample a second, at " << samples[i];
    }
    EXPECT_EQ(last["t"], report["battleTime"]) << "the last sample is the end's";
    EXPECT_EQ(last["funds"], report["funds"]);
    EXPECT_EQ(last["enemyBudget"], 0) << "a battle is won once the budget is spent";
    // The sample's running count of waves has to equal the number of "wave" records, so a wave
    // that was sent but not recorded would show up here.
    EXPECT_EQ(last["waves"], kinds["wave"]);
}

// Designers edit the trees in tree editors: saved as one writes them, they play the same battle.
TEST(CommandLine, SimulatePlaysTheSameBattleWithTheTreesAsAnEditorSavesThem) {
    const testing_support::TempDirectory edited;
    const std::filesystem::path assets = edited.Path() / "assets";
    std::filesystem::copy(ARMORFRONT_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    // These two are removed from the copy so that a saved tree which still relied on them could
    // not quietly pick them up.
    for (const char* shared : {"UnitBranches.xml", "GameNodes.xml"}) {
        std::filesystem::remove(assets / "Behaviors" / shared);  // the saved files include nothing
    }
    const std::filesystem::path saved =
        std::filesystem::path(ARMORFRONT_SOURCE_ROOT) / "tests/assets/EditorSaved";
    // The rest of the copied assets stays as it is. Overwriting must be allowed, because the saved
    // trees replace files of the same name.
    for (const auto& file : std::filesystem::directory_iterator(saved)) {
        std::filesystem::copy_file(file.path(), assets / "Behaviors" / file.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string battle = "simulate --stage 2 --seed 5 --player auto";
    const BinaryRun original = RunBinary(battle);
    const BinaryRun resaved = RunBinary(battle + " --assets " + assets.string());
    ASSERT_EQ(resaved.exitCode, 0) << resaved.errors;
    // Makes sure that the first run really printed a report. Without it, two runs that both
    // printed nothing would count as equal.
    EXPECT_NE(original.output.find("\"stateHash\""), std::string::npos);
    EXPECT_EQ(resaved.output, original.output);
}

// Each refusal must leave the standard output empty and put exactly the given text on the error
// stream, so any additional warning fails the test too.
TEST(CommandLine, SimulateSaysWhyABattleCannotBePlayed) {
    const EditedTables noStages([](const std::string& name, std::string& text) {
        if (name == "stage.txt") {
            KeepHeader(text);
        }
    });
    const EditedTables noWaves([](const std::string& name, std::string& text) {
        if (name == "endless.txt") {
            KeepHeader(text);
        }
    });
    // Source() brings its own leading space, so it is appended straight to the command. With no
    // stages loaded, --stage 3 gets the same answer as no --stage: the empty list is reported
    // before the number is checked against a range. The value -1 reaches that range check and is
    // not taken for another option.
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"simulate" + noStages.Source(),
         "armorfront simulate: the battle was refused: no normal stage is loaded\n"},
        {"simulate --stage 3" + noStages.Source(),
         "armorfront simulate: the battle was refused: no normal stage is loaded\n"},
        {"simulate --endless" + noWaves.Source(),
         "armorfront simulate: the battle was refused: endless stage 13 has no wave 1\n"},
        {"simulate --stage 12",
         "armorfront simulate: --stage must be 0 to 11 (12 normal stages are loaded), not 12\n"},
        {"simulate --stage -1",
         "armorfront simulate: --stage must be 0 to 11 (12 normal stages are loaded), not -1\n"},
        {"simulate --timeline /no-such-folder/timeline.jsonl",
         "armorfront simulate: cannot write the timeline /no-such-folder/timeline.jsonl: No such file or "
         "directory\n"},
        {"simulate --max-seconds -5",
         "armorfront simulate: --max-seconds: expected a number of seconds above 0, such as 300, not "
         "\"-5\"\nRun with --help for "
         "more "
         "information.\n"},
    };
    for (const auto& refused : cases) {
        const BinaryRun run = RunBinary(refused.arguments);
        EXPECT_NE(run.exitCode, 0) << refused.arguments;
        EXPECT_EQ(run.errors, refused.message) << refused.arguments;
        EXPECT_EQ(run.output, "") << refused.arguments;
    }
}

TEST(CommandLine, SimulateReportsABattleWonInItsFirstStepAndKeepsTheProgressInItsDataDirectory) {
    // With a budget of 0 even the idle player wins, which makes a victory, and the progress stored
    // after it, cheap to reach.
    const EditedTables noEnemies([](const std::string& name, std::string& text) {
        if (name == "stage.txt") {
            NoEnemies(text);
        }
    });
    // Both runs below share this folder, and the second depends on what the first stored there, so
    // their order matters. Stage index 5 is stage ID 6, and winning it stores 6. The run without
    // --stage then plays index 6, ID 7, and stores 7.
    const testing_support::TempDirectory data;
    const std::string arguments =
        "simulate --player idle" + noEnemies.Source() + " --data-dir " + data.Path().string();
    struct Played {
        std::string stageOption;
        int stageIndex;
        int stage;
        int storedAfter;
    };
    // Without --stage the stored progress chooses, as the start-battle button does.
    for (const Played& played : {Played{" --stage 5", 5, 6, 6}, Played{"", 6, 7, 7}}) {
        const BinaryRun run = RunBinary(arguments + played.stageOption);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const nlohmann::json report = nlohmann::json::parse(run.output);
        EXPECT_EQ(report["result"], "victory");
        // A fixed step lasts 0.02 s, as the 50 steps to a second in the replay test show, so this
        // limit allows no more than the first few steps.
        EXPECT_LT(report["battleTime"].get<double>(), 0.1);
        EXPECT_EQ(report["stageIndex"], played.stageIndex);
        EXPECT_EQ(report["stage"], played.stage);
        const nlohmann::json settings =
            nlohmann::json::parse(testing_support::ReadFile(data.Path() / "settings.json"));
        EXPECT_EQ(settings["KeyCurrentStage"], played.storedAfter);
    }
}

// Only two waves are in the table, so the other seven of the nine expected have to be sent after
// the configured ones have run out.
TEST(CommandLine, SimulateCountsTheEndlessWavesSentPastTheLastConfiguredOne) {
    const EditedTables twoWaves([](const std::string& name, std::string& text) {
        if (name == "endless.txt") {
            KeepHeader(text);
            text += "1,13,1,1,3,3,13,2\n2,13,2,2,3,3,13,2\n";
        }
    });
    // The limit of 45 s lies between two waves, the ninth at 20 + 8 * 3 = 44 s and the tenth at 47
    // s, so the expected number does not hang on whether a wave exactly at the limit still counts.
    const BinaryRun run = RunBinary("simulate --endless --player idle --max-seconds 45" + twoWaves.Source());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The first wave is due after the map's start delay of 20 s, then one every 3 s: at 20, 23,
    // ..., 44 s.
    EXPECT_EQ(nlohmann::json::parse(run.output)["wave"], 9) << run.output;
}

TEST(CommandLine, AutoPlayerTrainsEveryKindPlacesDefenceCallsSupportsAndWinsTheFirstStage) {
    // The report has no entry for supports, so --log is needed here: the calls are looked for in
    // the log on the error stream.
    const BinaryRun run = RunBinary("--log simulate --stage 0 --seed 1 --player auto");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const nlohmann::json report = nlohmann::json::parse(run.output);
    EXPECT_EQ(report["result"], "victory") << run.output;

    const std::map<int, int> kinds = ShippedTroopKinds();
    std::set<int> trainedKinds;
    for (const auto& entry : report["trained"]) {
        const auto kind = kinds.find(entry[0].get<int>());
        // Has to be an ASSERT, because the line after it reads through the iterator, which is not
        // allowed at the end of the map.
        ASSERT_NE(kind, kinds.end()) << entry;
        trainedKinds.insert(kind->second);
    }
    // The set holds each kind once, however many units of it were trained. Comparing whole sets
    // also fails on a kind outside these four.
    EXPECT_EQ(trainedKinds, (std::set<int>{0, 1, 2, 3})) << "infantry, armour, tanks and a defence building: "
                                                         << run.output;
    EXPECT_NE(run.errors.find("support = "), std::string::npos) << "no support was called";
}

TEST(CommandLine, AutoPlayerPlaysTheSameBattleEveryTimeAndUnlikeIdle) {
    const std::string arguments = "simulate --stage 1 --seed 4 --max-seconds 120 --player ";
    const BinaryRun first = RunBinary(arguments + "auto");
    const BinaryRun second = RunBinary(arguments + "auto");
    const BinaryRun idle = RunBinary(arguments + "idle");
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.output, second.output);
    // The name of the player is not part of the report, so a difference between the two outputs
    // comes from the battle itself.
    EXPECT_NE(first.output, idle.output) << "the player did nothing";
}

namespace {

/// Adds `add` to the whole number in cell `column` (from 0) of the row whose first cell is `id`.
void AddToCell(std::string& text, const std::string& id, size_t column, int add) {
    // The line break before the ID and the comma after it make this match a whole first cell:
    // "310" finds neither "3101" nor "1310". The ID must exist, as a failed search would wrap to
    // position 0 and continue in the header.
    size_t cell = text.find("\n" + id + ",") + 1;
    for (size_t comma = 0; comma < column; ++comma) {
        cell = text.find(',', cell) + 1;
    }
    // The cell must have a comma after it, so the last column of a row cannot be edited this way.
    // The new number may be longer than the old one, as when 99 becomes 100, since replace moves
    // the rest of the text along.
    const size_t end = text.find(',', cell);
    text.replace(cell, end - cell, std::to_string(std::stoi(text.substr(cell, end - cell)) + add));
}

/// The "hash STEP HASH" lines of a replay file.
std::vector<std::string> StepHashes(const std::filesystem::path& replay) {
    std::istringstream lines(testing_support::ReadFile(replay));
    std::vector<std::string> hashes;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tries only the start of the line, so this asks whether the line
        // begins with "hash ".
        if (line.rfind("hash ", 0) == 0) {
            hashes.push_back(line);
        }
    }
    return hashes;
}

}  // namespace

TEST(CommandLine, ReplayPlaysARecordedBattleAgainToTheSameReport) {
    const testing_support::TempDirectory scratch;
    scratch.Write("script.json",
                  R"([{"t": 3, "tap": [540, 300]}, {"t": 4, "drag": [[540, 900], [300, 900]], "seconds": 0.5},
                      {"t": 6, "pinch": [540, 960], "scale": 1.3, "seconds": 0.3}, {"t": 8, "tap": [150, 250]}])");
    // The built-in player taps between frames; a script's inputs come inside them.
    for (const std::string& player : {std::string("auto"), (scratch.Path() / "script.json").string()}) {
        // Both players record to the same path, so the second pass also shows that an existing
        // replay is replaced.
        const std::filesystem::path replay = scratch.Path() / "battle.replay";
        const BinaryRun recorded =
            RunBinary("--record " + replay.string() +
                      " simulate --stage 1 --seed 3 --max-seconds 60 --player " + player);
        ASSERT_EQ(recorded.exitCode, 0) << recorded.errors;
        EXPECT_EQ(recorded.output,
                  RunBinary("simulate --stage 1 --seed 3 --max-seconds 60 --player " + player).output)
            << "recording changes nothing";
        const std::string text = testing_support::ReadFile(replay);
        EXPECT_NE(text.find("\ninput "), std::string::npos) << player;
        const size_t end = text.find("\nend ");
        ASSERT_NE(end, std::string::npos);
        // The step count is the second value on the "end" line. In "\nend 7 3000", end + 5 is the
        // position of the 7, the next space comes right after it, and stoll reads 3000 from there.
        const long long steps = std::stoll(text.substr(text.find(' ', end + 5) + 1));
        // A battle of 60 s at 50 steps a second has about 3000 steps, and the bound leaves room
        // for 100 fewer.
        EXPECT_GT(steps, 2900);
        // The division drops the remainder, because a second that was begun but not finished has
        // no hash: 3000 steps give 60 lines and 2999 give 59.
        EXPECT_EQ(static_cast<long long>(StepHashes(replay).size()), steps / 50) << "one hash a second";

        // Stage, seed, player and time limit are not passed again, so they have to come from the
        // replay file.
        const BinaryRun replayed = RunBinary("replay " + replay.string());
        EXPECT_EQ(replayed.exitCode, 0) << replayed.errors;
        EXPECT_EQ(replayed.output, recorded.output) << player;
    }
    const std::string nowhere = (scratch.Path() / "no-folder" / "battle.replay").string();
    const BinaryRun unwritten = RunBinary("--record " + nowhere + " simulate --stage 1 --max-seconds 5");
    // A recording that cannot be written fails the command, but only after the battle has been
    // played and its report printed.
    EXPECT_EQ(unwritten.exitCode, 1);
    EXPECT_NE(unwritten.output, "") << "the battle is reported all the same";
    EXPECT_EQ(unwritten.errors, "armorfront simulate: the replay was not written: cannot write " + nowhere +
                                    ": No such file or directory\n");
}

TEST(CommandLine, ReplayOnAnEditedTableNamesTheFirstFixedStepWhereTheyPart) {
    // One more hit point for the light tank, which the built-in player trains after a while.
    const EditedTables tougherTank([](const std::string& name, std::string& text) {
        if (name == "troop.txt") {
            // Column 29 counted from 0 is the hit point column, the same one that the validate
            // test reaches as column 30 counted from 1.
            AddToCell(text, "310", 29, 1);
        }
    });
    const testing_support::TempDirectory scratch;
    const std::string battle = " simulate --stage 0 --seed 1 --max-seconds 90 --player auto";
    const std::filesystem::path shipped = scratch.Path() / "shipped.replay";
    const std::filesystem::path edited = scratch.Path() / "edited.replay";
    ASSERT_EQ(RunBinary("--record " + shipped.string() + battle).exitCode, 0);
    ASSERT_EQ(RunBinary("--record " + edited.string() + battle + tougherTank.Source()).exitCode, 0);
    // The same inputs play the same battle until the edit first matters.
    const std::vector<std::string> before = StepHashes(shipped);
    const std::vector<std::string> after = StepHashes(edited);
    // Passing both ends stops the search at the shorter list, so the edited battle may also end
    // earlier than the shipped one.
    const auto parted = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    ASSERT_NE(parted.first, before.end()) << "the edit never mattered";
    // Cuts the step number out of the line. In "hash 1250 ab12" the number starts at 5 and the
    // next space is at 9, so 9 - 5 = 4 characters are taken: "1250".
    const std::string step = parted.first->substr(5, parted.first->find(' ', 5) - 5);
    // Step 50 is the first one with a hash. Parting there would not show that the replay first
    // agrees for a while and then finds the right step.
    ASSERT_NE(step, "50") << "parted at once: pick a value that matters later";

    const BinaryRun replayed = RunBinary("replay " + shipped.string() + tougherTank.Source());
    EXPECT_EQ(replayed.exitCode, 1);
    EXPECT_EQ(replayed.errors.rfind("armorfront replay: the battle parts from the recording at fixed step " +
                                        step + " (state hash ",
                                    0),
              0u)
        << replayed.errors;
    EXPECT_NE(replayed.errors.find("; these tables differ from the recording's\n"), std::string::npos);
    // One line break means one line: the replay stops at the first step that differs instead of
    // reporting the later ones as well.
    EXPECT_EQ(std::count(replayed.errors.begin(), replayed.errors.end(), '\n'), 1) << replayed.errors;
}

TEST(CommandLine, ReplayRefusesAFileItCannotPlayInOneLine) {
    const testing_support::TempDirectory scratch;
    const std::filesystem::path replay = scratch.Path() / "stage3.replay";
    ASSERT_EQ(RunBinary("--record " + replay.string() + " simulate --stage 2 --max-seconds 5").exitCode, 0);
    const std::string text = testing_support::ReadFile(replay);
    std::string digitChanged = text;
    // The search text is 8 characters long, so this is the first digit of the frame count.
    // Flipping the lowest bit of a digit gives another digit, '2' to '3' or '9' to '8', so the
    // line stays readable and the check sum is what gives the change away.
    digitChanged[digitChanged.find("\nframes ") + 8] ^= 1;
    std::string otherVersion = text;
    otherVersion.replace(0, otherVersion.find('\n'), "armorfront-replay 2");
    scratch.Write("truncated", text.substr(0, text.size() / 2));
    scratch.Write("version", otherVersion);
    // The literal is split because a hex escape takes in as many hex digits as follow it, and the
    // E of ELF is one.
    scratch.Write("garbage",
                  "\x7f"
                  "ELF\x02\x01\x01 not a replay at all\n");
    scratch.Write("damaged", digitChanged);
    const EditedTables oneStage([](const std::string& name, std::string& text) {
        if (name == "stage.txt") {
            // The inner search finds the end of the header and the outer one the end of the first
            // row. In "h\n1,a\n2,b\n" these are positions 1 and 5, so the text is erased from 6 on
            // and "h\n1,a\n" remains.
            text.erase(text.find('\n', text.find('\n') + 1) + 1);  // the header and stage 1
        }
    });
    const std::string folder = scratch.Path().string() + "/";
    const struct {
        std::string arguments;
        std::string said;
    } cases[] = {
        {folder + "truncated", folder + "truncated: it is cut short"},
        {folder + "version", folder + "version: it has format version 2; this build reads version 1"},
        {folder + "garbage", folder + "garbage: it is not an armorfront replay"},
        {folder + "damaged", folder + "damaged: it is damaged (its check sum does not match its contents)"},
        {folder + "missing", folder + "missing: no such file"},
        {replay.string() + oneStage.Source(),
         "the recorded stage 2 is not among the 1 normal stages of these tables (it was recorded with "
         "another "
         "table set)"},
    };
    for (const auto& c : cases) {
        const BinaryRun run = RunBinary("replay " + c.arguments);
        // Exit code 2 means that the replay could not be played, unlike the 1 given when it plays
        // but parts from the recording, so a script can tell the two apart.
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.errors.rfind("armorfront replay: " + c.said, 0), 0u) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(run.output, "") << c.arguments;
    }
}

TEST(CommandLine, ADataDirectoryThatTakesNoFileIsSaidOnceAndASimulationKeepingItFails) {
    const testing_support::TempDirectory scratch;
    // The path leads through a regular file, so no directory can be created there whatever the
    // user's rights. A folder without write permission would not stop a test run as root.
    const std::string blocked = (scratch.Write("not-a-directory", "") / "armorfront").string();
    const auto sayings = [&blocked](const std::string& errors) {
        int count = 0;
        // The first search includes the path, so a message that names another folder counts as
        // none. The later searches leave the path out, so a repetition is counted even if it is
        // worded differently after "in".
        for (size_t at = errors.find("progress cannot be saved in " + blocked); at != std::string::npos;
             at = errors.find("progress cannot be saved in", at + 1)) {
            ++count;
        }
        return count;
    };

    const BinaryRun headless = RunBinary("--headless --data-dir " + blocked);
    EXPECT_EQ(headless.exitCode, 0) << "the game itself plays on";
    EXPECT_EQ(sayings(headless.errors), 1) << headless.errors;

    // The same folder that the game merely warns about makes a simulation fail when it was asked
    // for with --data-dir, and its report is held back.
    const BinaryRun simulate =
        RunBinary("simulate --stage 0 --player idle --max-seconds 5 --data-dir " + blocked);
    EXPECT_NE(simulate.exitCode, 0);
    EXPECT_EQ(simulate.output, "") << "no report of a battle whose progress would be lost";
    EXPECT_EQ(sayings(simulate.errors), 1) << simulate.errors;
}

TEST(CommandLine, ArgumentsThatDoNotFitSayWhereTheyBelongAndWhatTheCommandsAre) {
    // Each entry lists pieces that must occur somewhere in the error text, not the whole of it, so
    // the wording around them may change. The first entry also expects the corrected command line
    // to be suggested.
    const struct {
        const char* arguments;
        std::vector<const char*> said;
    } cases[] = {
        {"--stage 99", {"--stage belongs to simulate", "armorfront simulate --stage 99"}},
        {"--port 9000", {"--port belongs to serve-tables"}},
        {"--source /tmp", {"--source belongs to tables dump, tables validate, simulate"}},
        {"tables frobnicate",
         {"armorfront tables: \"frobnicate\" is not one of its commands, which are dump and validate"}},
        {"tables", {"armorfront tables: it needs one of its commands: dump or validate"}},
        {"frobnicate",
         {"\"frobnicate\" is not a command; the commands are tables, serve-tables, bake-navmesh, simulate"}},
        {"simulate --bogus 3", {"armorfront simulate: not expected: --bogus 3"}},
    };
    for (const auto& entry : cases) {
        const BinaryRun run = RunBinary(entry.arguments);
        EXPECT_NE(run.exitCode, 0) << entry.arguments;
        EXPECT_EQ(run.output, "") << entry.arguments;
        for (const char* words : entry.said) {
            EXPECT_NE(run.errors.find(words), std::string::npos) << entry.arguments << ": " << run.errors;
        }
    }
}

// `armorfront balance`: the report page's tables and win counts against the reports and
// timelines of the same battles played by `simulate`, the plan's commands run through GNU
// parallel and the report made from their outputs, the page seen in a browser, a second table
// set marked where it moves a stage, and what the command says about bad input.

#include "platform/TempDirectory.h"
#include "support/BinaryRun.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testing_support::BinaryRun;
using testing_support::EditedTables;
using testing_support::ReadFile;
using testing_support::RunBinary;
using testing_support::TempDirectory;

using Rows = std::vector<std::vector<std::string>>;  // the header row first

bool Installed(const std::string& program) {
    // The shell's `command -v` exits with 0 when it finds the program; its output is discarded to
    // keep the test log readable.
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// The rows of the figures table `id` of a report page, header first; cells as text.
Rows FiguresTable(const std::string& page, const std::string& id) {
    // The opening tag must match to the letter, attribute order included. An unknown id gives no
    // rows, not even a header, which the callers' size checks notice.
    const size_t start = page.find("<table class=\"figures\" id=\"" + id + "\">");
    if (start == std::string::npos) {
        return {};
    }
    // Cutting the table out first keeps the row search from running on into the next table of the
    // page.
    const std::string table = page.substr(start, page.find("</table>", start) - start);
    Rows rows;
    for (size_t row = table.find("<tr>"); row != std::string::npos; row = table.find("<tr>", row + 1)) {
        rows.emplace_back();
        const size_t rowEnd = table.find("</tr>", row);
        // "<t" matches both <th and <td but no closing tag, where a slash follows the bracket.
        // Starting 4 characters in steps over the "<tr>" itself, and a search that finds nothing
        // gives npos, which ends the loop.
        for (size_t cell = table.find("<t", row + 4); cell < rowEnd; cell = table.find("<t", cell + 1)) {
            // The text starts after the tag's own '>', so attributes are skipped: <td
            // class="n">3</td> gives "3".
            const size_t text = table.find('>', cell) + 1;
            rows.back().push_back(table.substr(text, table.find("</t", text) - text));
        }
    }
    return rows;
}

// One battle of a sweep's outputs, as `simulate --timeline -` wrote it.
struct Battle {
    // Names the battle: the stage index, seed and player that the figures are grouped by.
    nlohmann::json header;
    // The outcome, of which the figures use `result` and `battleTime`.
    nlohmann::json report;
    // Snapshots in the order written, each with its time `t`, the funds and the player's unit
    // counts by kind.
    std::vector<nlohmann::json> samples;
    // Totals by side and unit type, added up over battles for the unit-value table.
    std::vector<nlohmann::json> tallies;
};

// Relies on order: a "battle" record opens a battle and the records after it belong to that battle
// until the next one opens. The text must therefore start with a "battle" record, and battles must
// not be interleaved.
std::vector<Battle> ReadBattles(const std::string& outputs) {
    std::vector<Battle> battles;
    std::istringstream lines(outputs);
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json record = nlohmann::json::parse(line);
        // The report is the record without a "kind", so this test has to come before `kind` is
        // read.
        if (!record.contains("kind")) {
            battles.back().report = record;
        } else if (record["kind"] == "battle") {
            battles.push_back({record, {}, {}, {}});
        } else if (record["kind"] == "sample") {
            battles.back().samples.push_back(record);
        } else if (record["kind"] == "tally") {
            battles.back().tallies.push_back(record);
        }
    }
    return battles;
}

// The 95 % Wilson score interval.
std::pair<double, double> Wilson(int wins, int battles) {
    // The normal quantile that leaves 2.5 % in each tail.
    const double z = 1.959963984540054;
    // Held as a double so that wins / n is not an integer division. At least one battle is needed.
    const double n = battles;
    const double p = wins / n;
    // For 3 wins in 3 battles, p is 1, the centre about 0.719 and the half width about 0.281,
    // which gives an interval from about 0.4385 to 1.
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    // The limits can touch 0 or 1 exactly, so the clamp keeps rounding from pushing them past.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// The quantile of sorted values, linear between the closest ranks.
double Quantile(const std::vector<double>& sorted, double share) {
    // For {10, 20, 40} and a share of 0.25 the place is 0.5, halfway between the first two values,
    // which gives 15. The list must not be empty.
    const double place = (sorted.size() - 1) * share;
    const size_t low = static_cast<size_t>(std::floor(place));
    // Keeps the upper neighbour inside the list for a share of 1 or a single value.
    const size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (place - low) * (sorted[high] - sorted[low]);
}

// `value` as the page shows it, to `digits` decimals.
std::string Shown(double value, int digits) {
    char text[64];
    // The figures are compared with the page as text, so the rounding and the number of decimals
    // must match what the page prints.
    std::snprintf(text, sizeof(text), "%.*f", digits, value);
    return text;
}

// The figures an independent reading of the battles gives, keyed as the page's rows are.
struct Expected {
    std::map<std::tuple<int, std::string>, std::vector<std::string>> winRates;     // stage, player
    std::map<std::tuple<int, std::string>, std::vector<std::string>> battleTimes;  // stage, player
    std::map<std::tuple<int, int>, std::vector<std::string>> economy;              // stage, second
    std::map<std::tuple<std::string, int>, std::vector<std::string>> unitValues;   // side, type
};

// Works the page's figures out a second time from the raw records, without using the page. The
// order of the strings in each row is the order of the page's columns, because the tests compare
// them cell by cell.
Expected Figures(const std::vector<Battle>& battles) {
    // Holds pointers into `battles`, which stays unchanged while they are in use.
    std::map<std::tuple<int, std::string>, std::vector<const Battle*>> groups;
    for (const Battle& battle : battles) {
        groups[{battle.header["stageIndex"], battle.header["player"]}].push_back(&battle);
    }
    Expected expected;
    for (const auto& [key, played] : groups) {
        int wins = 0;
        std::vector<double> times;
        for (const Battle* battle : played) {
            // The comparison adds 1 for a victory and 0 for any other result.
            wins += battle->report["result"] == "victory";
            times.push_back(battle->report["battleTime"]);
        }
        // Quantile() needs sorted values, and the first and last are then the shortest and longest
        // battle.
        std::sort(times.begin(), times.end());
        const auto [low, high] = Wilson(wins, static_cast<int>(played.size()));
        expected.winRates[key] = {std::to_string(played.size()), std::to_string(wins),
                                  Shown(double(wins) / played.size(), 3), Shown(low, 3), Shown(high, 3)};
        expected.battleTimes[key] = {std::to_string(played.size()),   Shown(times.front(), 1),
                                     Shown(Quantile(times, 0.25), 1), Shown(Quantile(times, 0.5), 1),
                                     Shown(Quantile(times, 0.75), 1), Shown(times.back(), 1)};
        // The economy rows cover the built-in player only; battles of other players stop here.
        if (std::get<1>(key) != "auto") {
            continue;
        }
        // Funds and army at each whole minute: the first sample of that second, over the
        // battles still running then.
        for (int second = 0;; second += 60) {
            std::vector<double> funds;
            std::vector<double> army;
            for (const Battle* battle : played) {
                for (const nlohmann::json& sample : battle->samples) {
                    // A sample at 60.4 s counts for second 60. A battle with no sample in that
                    // second adds nothing, so the number of battles in a row can shrink as time
                    // goes on.
                    if (std::floor(sample["t"].get<double>()) == second) {
                        funds.push_back(sample["funds"]);
                        int units = 0;
                        for (const auto& [kind, count] : sample["player"].items()) {
                            units += count.get<int>();
                        }
                        army.push_back(units);
                        // Leaves this battle's samples only, so a battle counts once even with
                        // several samples in the same second.
                        break;
                    }
                }
            }
            // The first minute that no battle reached ends the table.
            if (funds.empty()) {
                break;
            }
            // Sorting the two lists separately loses which army went with which funds, which does
            // no harm as their medians are taken independently.
            std::sort(funds.begin(), funds.end());
            std::sort(army.begin(), army.end());
            expected.economy[{std::get<0>(key), second}] = {
                std::to_string(funds.size()), Shown(Quantile(funds, 0.5), 1), Shown(Quantile(army, 0.5), 1)};
        }
    }
    std::map<std::tuple<std::string, int>, std::map<std::string, long long>> sums;
    for (const Battle& battle : battles) {
        // As with the economy, only the built-in player's battles count towards unit values.
        if (battle.header["player"] != "auto") {
            continue;
        }
        for (const nlohmann::json& tally : battle.tallies) {
            // The first tally of a side and type creates an empty entry, whose fields start from
            // 0.
            auto& sum = sums[{tally["side"], tally["type"]}];
            for (const char* field : {"units", "cost", "damage", "kills", "killedCost", "lost"}) {
                sum[field] += tally[field].get<long long>();
            }
        }
    }
    for (const auto& [key, sum] : sums) {
        // A double, so that the two ratios below keep their fractions: 300 damage for a cost of
        // 200 shows as 1.500.
        const double cost = sum.at("cost");
        expected.unitValues[key] = {
            std::to_string(sum.at("units")),      std::to_string(sum.at("cost")),
            std::to_string(sum.at("damage")),     std::to_string(sum.at("kills")),
            std::to_string(sum.at("killedCost")), std::to_string(sum.at("lost")),
            Shown(sum.at("damage") / cost, 3),    Shown(sum.at("killedCost") / cost, 3)};
    }
    return expected;
}

std::vector<std::string> Cells(const std::vector<std::string>& row, size_t from, size_t count) {
    // The range must lie within the row. Cells(row, 5, 3) gives the cells at 5, 6 and 7, counted
    // from 0.
    return {row.begin() + from, row.begin() + from + count};
}

/// One sweep of stages 0 and 1 over seeds 1 to 3, played by `balance`, which keeps the outputs
/// of its `simulate` processes in OUT/results.
class BalanceLabTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the sweep is played a single time and its tests
    // share the outcome. The folder has to exist before Path() is used.
    static void SetUpTestSuite() {
        folder = std::make_unique<TempDirectory>();
        played = RunBinary(kSweep + " --out " + Path("played").string());
    }
    // Releasing the folder deletes the sweep's files, so it waits until the suite's last test is
    // done.
    static void TearDownTestSuite() { folder.reset(); }

    static std::filesystem::path Path(const std::string& name) { return folder->Path() / name; }

    // Two stages, three seeds and two players make the 12 battles the tests count. The plan test
    // reuses this text, so both ways of playing cover the same battles.
    static inline const std::string kSweep = "balance --stages 0,1 --seeds 3 --jobs 4";
    static inline std::unique_ptr<TempDirectory> folder;
    // Kept whole so that a test can check the exit code and messages of the sweep that the suite's
    // set-up ran.
    static inline BinaryRun played;
};

TEST_F(BalanceLabTest, TheTablesUnderThePlotsAgreeWithTheSimulateReportsOfTheSameBattles) {
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.output.find("balance: 12 battles played in "), std::string::npos) << played.output;
    EXPECT_NE(played.output.find(" battles/s"), std::string::npos) << played.output;
    std::string outputs;
    // The directory's order is unspecified. That does no harm as long as each file holds whole
    // battles, because the figures do not depend on the order of battles.
    for (const auto& entry : std::filesystem::directory_iterator(Path("played/results"))) {
        outputs += ReadFile(entry.path());
    }
    const std::vector<Battle> battles = ReadBattles(outputs);
    std::set<std::tuple<int, std::string, int>> swept;  // stage, player, seed
    for (const Battle& battle : battles) {
        swept.emplace(battle.header["stageIndex"].get<int>(), battle.header["player"].get<std::string>(),
                      battle.header["seed"].get<int>());
    }
    ASSERT_EQ(swept.size(), 12u) << "2 stages x 2 players x 3 seeds, each once";
    // Together with the 12 distinct keys above, this rules out a battle that was written twice.
    EXPECT_EQ(battles.size(), 12u);
    const Expected expected = Figures(battles);
    const std::string page = ReadFile(Path("played/index.html"));

    // stage, ID, name, player, tables, then the figures
    const Rows winRates = FiguresTable(page, "win-rate");
    // The extra 1 is the header row.
    ASSERT_EQ(winRates.size(), 1 + expected.winRates.size());
    for (size_t i = 1; i < winRates.size(); ++i) {
        const auto key = std::make_tuple(std::stoi(winRates[i][0]), winRates[i][3]);
        // The first five cells label the row and the figures start at 5. A row with a key that was
        // not expected makes at() throw, which fails the test.
        EXPECT_EQ(Cells(winRates[i], 5, 5), expected.winRates.at(key)) << "win rate row " << i;
    }
    // Checks against known outcomes, since the comparison above would also pass if the page and
    // this reading agreed on a wrong sweep. Cell 1 is the number of wins.
    EXPECT_EQ(expected.winRates.at({0, "auto"})[1], "3") << "the built-in player wins the first stage";
    EXPECT_EQ(expected.winRates.at({0, "idle"})[1], "0") << "nobody defends the base";

    const Rows times = FiguresTable(page, "battle-time");
    ASSERT_EQ(times.size(), 1 + expected.battleTimes.size());
    for (size_t i = 1; i < times.size(); ++i) {
        const auto key = std::make_tuple(std::stoi(times[i][0]), times[i][3]);
        EXPECT_EQ(Cells(times[i], 5, 6), expected.battleTimes.at(key)) << "battle time row " << i;
    }

    // stage, ID, name, tables, second, then the figures
    const Rows economy = FiguresTable(page, "economy");
    ASSERT_EQ(economy.size(), 1 + expected.economy.size());
    for (size_t i = 1; i < economy.size(); ++i) {
        // There is no player column here, so the second sits at 4 and is part of the key.
        const auto key = std::make_tuple(std::stoi(economy[i][0]), std::stoi(economy[i][4]));
        EXPECT_EQ(Cells(economy[i], 5, 3), expected.economy.at(key)) << "economy row " << i;
    }

    // side, type, name, tables, then the figures
    const Rows units = FiguresTable(page, "unit-value");
    ASSERT_EQ(units.size(), 1 + expected.unitValues.size());
    for (size_t i = 1; i < units.size(); ++i) {
        const auto key = std::make_tuple(units[i][0], std::stoi(units[i][1]));
        // One label fewer than in the other tables, so the eight figures start at 4.
        EXPECT_EQ(Cells(units[i], 4, 8), expected.unitValues.at(key)) << "unit value row " << i;
    }
}

TEST_F(BalanceLabTest, ThePlanRunByGnuParallelMakesTheSameReport) {
    if (!Installed("parallel")) {
        GTEST_SKIP() << "GNU parallel is not installed (scripts/install-deps installs it)";
    }
    // With --plan the command's output is a list of commands, one to a line, which is saved for
    // parallel to read.
    const BinaryRun plan = RunBinary(kSweep + " --plan");
    ASSERT_EQ(plan.exitCode, 0) << plan.errors;
    std::filesystem::create_directories(Path("outputs"));
    const std::string planFile = folder->Write("plan.txt", plan.output).string();
    // GNU parallel by default prints a job's output in one piece when the job ends, so battles run
    // side by side do not mix their lines in the shared file. --will-cite silences its citation
    // notice.
    ASSERT_EQ(std::system(("parallel --will-cite --jobs 4 < " + planFile + " > " +
                           Path("outputs/battles.jsonl").string())
                              .c_str()),
              0);
    const BinaryRun fromResults = RunBinary("balance --from-results " + Path("outputs").string() + " --out " +
                                            Path("from-results").string());
    std::istringstream lines(plan.output);
    int commands = 0;
    // The count goes up in the loop's step, once for each line read.
    for (std::string line; std::getline(lines, line); ++commands) {
        EXPECT_NE(line.find(" simulate --stage "), std::string::npos) << line;
    }
    EXPECT_EQ(commands, 12) << "one command per battle";
    ASSERT_EQ(fromResults.exitCode, 0) << fromResults.errors;
    EXPECT_NE(fromResults.output.find("report made from 12 battles in "), std::string::npos)
        << fromResults.output;
    // The report of the sweep played in the suite's set-up is the one to compare with.
    const std::string direct = ReadFile(Path("played/index.html"));
    const std::string rebuilt = ReadFile(Path("from-results/index.html"));
    for (const char* table : {"win-rate", "battle-time", "economy", "unit-value"}) {
        // The figures are compared rather than the whole pages, so other differences between the
        // two files do not matter.
        EXPECT_EQ(FiguresTable(rebuilt, table), FiguresTable(direct, table)) << table;
        // Two missing tables would compare as equal, so there must be at least one row below the
        // header.
        EXPECT_GT(FiguresTable(direct, table).size(), 1u) << table;
    }
}

// The page holds its plots and fetches nothing; a browser shows them.
TEST_F(BalanceLabTest, ThePageShowsItsPlotsOffline) {
    const std::string page = ReadFile(Path("played/index.html"));
    size_t plots = 0;
    for (size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) {
        ++plots;
    }
    EXPECT_EQ(plots, 4u);
    // Markup that could make a browser load something from outside the page.
    for (const char* fetch : {"<script", "<link", "<img", "src=", "@import"}) {
        EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
    }
    // References only inside the page: clip paths and glyphs by their ids.
    for (const std::string reference : {"url(", "href=\""}) {
        for (size_t at = page.find(reference); at != std::string::npos; at = page.find(reference, at + 1)) {
            // The character right after the opening must be '#', the mark of a reference to an id
            // in the same document.
            EXPECT_EQ(page[at + reference.size()], '#') << page.substr(at, 60);
        }
    }
    // The checks of the page's text above have already run by now, so a skip leaves out only the
    // browser part.
    if (!Installed("chromium") || !Installed("convert")) {
        GTEST_SKIP() << "chromium or ImageMagick is not installed (scripts/install-deps installs them)";
    }
    // Gives the browser a throwaway profile, apart from the folder the suite shares.
    const TempDirectory browser;
    const std::filesystem::path shot = browser.Path() / "page.png";
    // Chromium refuses to start as root with its sandbox on, as is usual in containers.
    const std::string sandbox = geteuid() == 0 ? " --no-sandbox" : "";
    // The timeout ends a browser that hangs, and its non-zero exit status then fails the test.
    const std::string command =
        "timeout 120 chromium --headless=new --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --user-data-dir=" +
        (browser.Path() / "profile").string() + sandbox +
        " --window-size=1200,1400 --screenshot=" + shot.string() + " file://" +
        Path("played/index.html").string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The built-in player's win-rate marks and boxes are drawn in this blue.
    const std::string count = browser.Path() / "blue.txt";
    // Pixels within 5 % of the blue become white and the others black, so the mean brightness
    // times the area is the number of blue pixels. In a shot of 1200 x 1400, a mean of 0.002
    // stands for 3360 pixels.
    ASSERT_EQ(std::system(("convert " + shot.string() +
                           " -fuzz 5% -fill black +opaque '#1f77b4' -fill white "
                           "-opaque '#1f77b4' -format '%[fx:mean*w*h]' info: > " +
                           count)
                              .c_str()),
              0);
    EXPECT_GT(std::stod(ReadFile(count)), 2000) << "too few pixels of the plots' blue in " << shot;
}

// A copy of the tables whose enemy light tank (711) has four times its hit points: the built-in
// player, who wins stage 4 (ID 5) on most of seeds 1 to 8, wins it far less often, a move the
// intervals do not allow; the first stage, where no light tank comes, plays exactly as before.
// The counts are read from the page, so a retune that moves them keeps the test; rules changed
// so much that the tank no longer tips stage 4 call for another stage, found with a sweep of
// `balance --compare`.
TEST(BalanceLab, ASecondTableSetIsShownBesideTheFirstAndTheStagesItMovesAreMarked) {
    const EditedTables heavier([](const std::string& name, std::string& text) {
        if (name == "troop.txt") {
            // The leading line break ties the search to the start of a row, so 711 in another
            // column does not match; adding 1 steps over the break.
            const size_t row = text.find("\n711,") + 1;
            size_t cell = row;
            // Each step moves past one comma, so 29 steps reach column 29, counted from 0 with the
            // ID as column 0.
            for (int column = 0; column < 29; ++column) {
                cell = text.find(',', cell) + 1;
            }
            const size_t end = text.find(',', cell);
            // Replaces the digits of that one cell: 100 would become 400, and the rest of the row
            // stays as it was.
            text.replace(cell, end - cell, std::to_string(4 * std::stoi(text.substr(cell, end - cell))));
        }
    });
    const TempDirectory out;
    const BinaryRun run = RunBinary("balance --stages 0,4 --seeds 8 --compare " + heavier.Path().string() +
                                    " --out " + out.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string page = ReadFile(out.Path() / "index.html");
    const Rows rows = FiguresTable(page, "win-rate");
    ASSERT_EQ(rows.size(), 1u + 2 * 2 * 2) << "2 stages x 2 players x 2 table sets";
    // Pins the place of the four change columns, which the `change` lookup below reads by
    // position.
    ASSERT_EQ(Cells(rows[0], 10, 4),
              (std::vector<std::string>{"change", "change 95 % low", "change 95 % high", "moved"}));
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::string>>
        byKey;  // stage, player, tables
    for (size_t i = 1; i < rows.size(); ++i) {
        byKey[{rows[i][0], rows[i][3], rows[i][4]}] = rows[i];
    }
    const auto wins = [&](const char* stage, const char* player, const char* set) {
        // Cell 5 holds the number of battles and cell 6 the wins. A missing row makes at() throw
        // and fails the test.
        return byKey.at({stage, player, set})[6];
    };
    const auto change = [&](const char* stage, const char* player, const char* set) {
        return Cells(byKey.at({stage, player, set}), 10, 4);
    };
    // The change's interval, made of the two Wilson intervals (Newcombe's), must leave out 0.
    const int baseWins = std::stoi(wins("4", "auto", "base"));
    const int compareWins = std::stoi(wins("4", "auto", "compare"));
    // With 8 base wins and 4 after the change, the upper end of the interval is about -0.068, so a
    // drop of this size is enough there to leave out 0.
    ASSERT_GE(baseWins - compareWins, 4) << "the tougher tank should cost the player stage 4 often";
    const double baseRate = baseWins / 8.0;
    const double compareRate = compareWins / 8.0;
    const auto [baseLow, baseHigh] = Wilson(baseWins, 8);
    const auto [compareLow, compareHigh] = Wilson(compareWins, 8);
    const double moved = compareRate - baseRate;
    // The upper end joins the upper arm of the new rate with the lower arm of the base rate, and
    // the lower end below takes the opposite arms. For 8 and 4 wins the change is -0.5 and the
    // arms are about 0.285 and 0.324, which join to about 0.432.
    const double movedHigh = moved + std::hypot(compareHigh - compareRate, baseRate - baseLow);
    EXPECT_LT(movedHigh, 0);
    const std::vector<std::string> expected = {
        Shown(moved, 3), Shown(moved - std::hypot(compareRate - compareLow, baseHigh - baseRate), 3),
        Shown(movedHigh, 3), "yes"};
    // The change belongs to the pair of table sets, so both of its rows must show the same cells.
    EXPECT_EQ(change("4", "auto", "base"), expected);
    EXPECT_EQ(change("4", "auto", "compare"), expected);
    for (const char* set : {"base", "compare"}) {
        EXPECT_EQ(wins("0", "auto", set), "8") << set;
        EXPECT_EQ(change("0", "auto", set).back(), "no") << set;
        EXPECT_EQ(change("4", "idle", set).back(), "no") << "nobody wins without a player";
    }
    // The first stage's battles are the same battles on both table sets.
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::string>> times;
    const Rows timeRows = FiguresTable(page, "battle-time");
    for (size_t i = 1; i < timeRows.size(); ++i) {
        times[{timeRows[i][0], timeRows[i][3], timeRows[i][4]}] = Cells(timeRows[i], 5, 6);
    }
    // Equal wins alone could hide different battles, so the spread of the battle times is compared
    // as well.
    EXPECT_EQ(times.at({"0", "auto", "base"}), times.at({"0", "auto", "compare"}));
    // Shows that the second table set really reached the battles.
    EXPECT_NE(times.at({"4", "auto", "base"}), times.at({"4", "auto", "compare"}));
}

TEST(BalanceLab, BadInputIsSaidInOneLine) {
    const TempDirectory folder;
    // The folder exists and holds a file, but none with the .jsonl ending, so it has no battle
    // outputs.
    const std::string empty = folder.Write("empty/notes.txt", "").parent_path().string();
    // A battle that opens and then stops before its report, as when a process ends early.
    const std::string cut = folder
                                .Write("cut/battles.jsonl",
                                       "{\"kind\":\"battle\",\"label\":\"base\",\"stage\":1,"
                                       "\"stageIndex\":0,\"seed\":1,\"player\":\"auto\","
                                       "\"tables\":\"0\"}\n")
                                .parent_path()
                                .string();
    const std::string out = " --out " + (folder.Path() / "out").string();
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"balance --stages 3-1" + out,
         "armorfront balance: --stages: expected stage places such as 0,2,5-7, not \"3-1\"\n"},
        {"balance --stages 0,12" + out,
         "armorfront balance: --stages: stage 12 is not there: the tables have 12 normal stages (0 to 11)\n"},
        {"balance --seeds 3",
         "armorfront balance: --out DIR is needed: the folder the report is written to\n"},
        {"balance --from-results " + empty + out,
         "balance report: no battle outputs (*.jsonl) in " + empty + "\n"},
        {"balance --from-results " + cut + out,
         "balance report: " + cut + "/battles.jsonl line 1: the battle has no report (cut short?)\n"},
    };
    for (const auto& bad : cases) {
        const BinaryRun run = RunBinary(bad.arguments);
        EXPECT_NE(run.exitCode, 0) << bad.arguments;
        // Only the start is compared, so the command may print more after the message.
        EXPECT_TRUE(run.errors.starts_with(bad.message)) << bad.arguments << "\n" << run.errors;
    }
    // The cases that name an output folder share this one, so a single check shows that none of
    // them left a report.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out" / "index.html"));
}

}  // namespace

// armorfront: plays the game, and serves designers and tests with table tools and a table
// server. See README.md for the options.

#include "app/BalanceLab.h"
#include "app/BattleReplay.h"
#include "app/BattleSimulation.h"
#include "app/Commands.h"
#include "app/CountingAllocator.h"
#include "app/ParseErrorText.h"
#include "app/SoakCommand.h"
#include "app/WindowCommand.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <iostream>
#include <thread>

namespace {

constexpr int kLargestWindowSide = 16384;

// "540x960" into a window size; an empty string when it reads, otherwise what is wrong.
std::string ParseWindowSize(const std::string& text, engine::WindowSettings& window) {
    // Made up front because both checks of the text's form return it.
    const std::string expected = "expected WIDTHxHEIGHT in screen points, such as 540x960, not \"" + text + "\"";
    // The first 'x' splits the text: in "540x960" it is at index 3, so the width is read from the
    // three characters before it and the height from index 4 on. A capital X is not accepted.
    const size_t cross = text.find('x');
    if (cross == std::string::npos) {
        return expected;
    }
    int width = 0;
    int height = 0;
    const char* end = text.data() + text.size();
    const auto [widthEnd, widthError] = std::from_chars(text.data(), text.data() + cross, width);
    const auto [heightEnd, heightError] = std::from_chars(text.data() + cross + 1, end, height);
    // from_chars stops quietly at the first character that does not fit, so the end pointers must
    // be compared too: "540.5x960" stops at the dot and "1x2x3" at the second x. An empty side, or
    // a number too big for int, sets the error code and gets this same message.
    if (widthError != std::errc() || heightError != std::errc() || widthEnd != text.data() + cross ||
        heightEnd != end) {
        return expected;
    }
    // Zero and negative numbers do read as integers, so they are refused here: "0x960" gives width
    // 0 and height 960 and fails on the width.
    if (width < 1 || height < 1 || width > kLargestWindowSide || height > kLargestWindowSide) {
        return "each side must be from 1 to " + std::to_string(kLargestWindowSide) + ", not \"" + text + "\"";
    }
    // Stored only after both sides have passed, so a refused text leaves the window's earlier size
    // as it was.
    window.width = width;
    window.height = height;
    return "";
}

// A number of seconds above 0 (the battle clock's time limit); an empty string when it is one.
std::string CheckSeconds(const std::string& text) {
    double seconds = 0;
    const char* end = text.data() + text.size();
    // The whole text must be used up, so "300s" is refused while "1e3" reads as 1000. from_chars
    // also accepts "inf" and "nan" as numbers, which is why isfinite is checked as well.
    const auto [parsed, error] = std::from_chars(text.data(), end, seconds);
    if (error != std::errc() || parsed != end || !std::isfinite(seconds) || seconds <= 0) {
        return "expected a number of seconds above 0, such as 300, not \"" + text + "\"";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Armorfront: a portrait real-time battle game"};
    // One command at most. With none, the run falls through to the headless or window game at the
    // end of main.
    app.require_subcommand(0, 1);
    app.fallthrough();  // the global options may also follow a command
    GameOptions options;
    std::string dataDirectory;
    std::string assetRoot;
    uint64_t seed = 0;
    bool headless = false;
    auto* headlessFlag = app.add_flag("--headless", headless, "run without a window: start-up to the home screen");
    WindowOptions window;
    auto* windowOption =
        app.add_option_function<std::string>(
               "--window",
               [&window](const std::string& size) {
                   // The thrown ValidationError is a kind of ParseError, so a bad size ends in the
                   // same catch block as every other mistake on the command line.
                   if (const std::string problem = ParseWindowSize(size, window.window); !problem.empty()) {
                       throw CLI::ValidationError("--window", problem);
                   }
               },
               "window size in screen points (default 540x960)")
            ->type_name("WxH");
    auto* fullscreenFlag = app.add_flag("--fullscreen", window.window.fullscreen, "cover the screen (F11 switches)");
    std::string screenshot;
    auto* screenshotOption = app.add_option("--screenshot", screenshot, "save the frame shown at --screenshot-at as PNG and exit");
    auto* screenshotAt = app.add_option("--screenshot-at", window.screenshot.atSeconds, "seconds after start for --screenshot (default 0: the first frame)")
                             ->check(CLI::NonNegativeNumber);
    screenshotAt->needs(screenshotOption);
    auto* fpsFlag = app.add_flag("--show-fps", window.showFps,
                                 "show the frame-rate counter (also the setting ShowFPS = 1)");
    for (CLI::Option* windowed : {windowOption, fullscreenFlag, screenshotOption, fpsFlag}) {
        // These options need a window, so giving one with --headless is a parse error.
        // --screenshot-at is covered too, since it needs --screenshot.
        headlessFlag->excludes(windowed);
    }
    app.add_flag("--log", options.log, "write the debug log to standard error");
    app.add_option("--data-dir", dataDirectory, "where settings and statistics are kept");
    app.add_option("--assets", assetRoot, "the game's resource folder")->check(CLI::ExistingDirectory);
    app.add_option("--table-server", options.tableServer, "fetch the tables from this base address (ends in infos/)");
    auto* seedOption = app.add_option("--seed", seed, "seed of the random draws");
    std::string record;
    auto* recordOption = app.add_option("--record", record,
                                        "write the replay of each battle played (the window game, simulate)");
    headlessFlag->excludes(recordOption);

    CLI::App* tables = app.add_subcommand("tables", "load the game tables and dump or check them");
    // Plain "tables" is refused by the parser, so once parsing succeeds one of dump and validate
    // was chosen.
    tables->require_subcommand(1);
    std::string tableSource;
    // Both commands, and others further down, bind --source to the same string. That works because
    // a run has at most one command, so there is one place to read the folder from afterwards.
    for (CLI::App* command : {tables->add_subcommand("dump", "print the registry as JSON"),
                              tables->add_subcommand("validate", "check every link between the tables")}) {
        auto* source = command->add_option("--source", tableSource, "read <table>.txt files from this folder")
                           ->check(CLI::ExistingDirectory);
        // Writes the same field as the global option of that name, so later code reads one value
        // wherever it was typed.
        auto* server = command->add_option("--table-server", options.tableServer, "fetch the tables from this base address");
        source->excludes(server);
        command->add_flag("--log", options.log, "write the debug log to standard error");
    }

    CLI::App* serve = app.add_subcommand("serve-tables", "serve a tables folder over HTTP");
    std::string serveDirectory;
    // The loopback address: other machines cannot reach the server unless --bind names another
    // one.
    std::string bind = "127.0.0.1";
    int port = 8000;
    serve->add_option("DIR", serveDirectory, "folder of <table>.txt files (default: the game's own)");
    serve->add_option("--port", port, "port to listen on (0: any free port)")->check(CLI::Range(0, 65535));
    serve->add_option("--bind", bind, "address to listen on");

    CLI::App* bake = app.add_subcommand("bake-navmesh", "bake a map's navigation graph (Graphs/<scene>)");
    std::string bakeScene;
    bake->add_option("SCENE", bakeScene, "scene name, e.g. Map_Plains (reads Scenes/SCENE.scene.json)")->required();

    CLI::App* simulate = app.add_subcommand("simulate", "play one battle headless and print its result as JSON");
    SimulationOptions simulation;
    int stageIndex = 0;
    auto* stageOption =
        simulate->add_option("--stage", stageIndex,
                             "normal stage by its place in the list (0 first; default: the stored progress)");
    auto* endlessFlag = simulate->add_flag("--endless", simulation.endless, "play the endless mode");
    stageOption->excludes(endlessFlag);
    simulate->add_option("--player", simulation.player, "auto (the built-in player), idle, or a JSON file of timed inputs");
    // The validator sees the text as typed. An empty result accepts it, and any other text becomes
    // the error message.
    simulate->add_option("--max-seconds", simulation.maxSeconds, "stop after this much battle time")
        ->check(CLI::Validator(CheckSeconds, "SECONDS"));
    auto* timelineOption =
        simulate->add_option("--timeline", simulation.timeline,
                             "write the battle as it goes, as JSON lines, to this file (-: standard output)");
    simulate->add_option("--label", simulation.label, "text the timeline's battle record carries")
        ->needs(timelineOption);
    auto* simulateSource = simulate->add_option("--source", tableSource, "read <table>.txt files from this folder")
                               ->check(CLI::ExistingDirectory);
    simulateSource->excludes(simulate->add_option("--table-server", options.tableServer, "fetch the tables from this base address"));

    SoakOptions soakOptions;
    // The soak options live in main because their game and heapCounter fields are filled in after
    // the parse.
    CLI::App* soak = AddSoakCommand(app, soakOptions);

    CLI::App* replay =
        app.add_subcommand("replay", "play a recorded battle again headless and print its report");
    std::string replayFile;
    replay->add_option("FILE", replayFile, "the replay (written with --record or by the result screen)")
        ->required();
    auto* replaySource =
        replay->add_option("--source", tableSource, "read <table>.txt files from this folder")
            ->check(CLI::ExistingDirectory);
    replaySource->excludes(
        replay->add_option("--table-server", options.tableServer, "fetch the tables from this base address"));

    CLI::App* balance = app.add_subcommand(
        "balance",
        "play many battles of chosen stages in parallel and write a report page of win rates and more");
    BalanceOptions balancing;
    // hardware_concurrency may return 0 when the number of cores is unknown, so the default is
    // raised to at least 1, the same lower limit that --jobs has.
    balancing.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    balance->add_option("--stages", balancing.stages,
                        "places in the normal stage list, such as 0,2,5-7 (default: all)");
    balance->add_option("--seeds", balancing.seeds, "play seeds 1 to N of each stage and player (default 10)")
        ->check(CLI::Range(1, 100000));
    balance->add_option("--jobs", balancing.jobs, "battles played at once (default: the number of cores)")
        ->check(CLI::Range(1, 1024));
    auto* balanceSource =
        balance->add_option("--source", tableSource, "read <table>.txt files from this folder")
            ->check(CLI::ExistingDirectory);
    balanceSource->excludes(balance->add_option("--table-server", options.tableServer,
                                                "fetch the tables from this base address"));
    balance
        ->add_option("--compare", balancing.compare,
                     "a second tables folder, played and shown beside the first")
        ->check(CLI::ExistingDirectory);
    // Not marked as required, because --plan works without a folder. The balance branch below
    // checks for it instead.
    auto* balanceOut = balance->add_option("--out", balancing.out, "folder of the report (DIR/index.html)");
    auto* planFlag =
        balance->add_flag("--plan", balancing.plan, "print one simulate command per battle and play nothing");
    auto* fromResults =
        balance
            ->add_option("--from-results", balancing.fromResults,
                         "make the report from the outputs of a plan's commands in this folder")
            ->check(CLI::ExistingDirectory);
    // A plan plays nothing and so has no results to report: it goes neither with a folder of
    // finished outputs nor with a report folder.
    planFlag->excludes(fromResults);
    planFlag->excludes(balanceOut);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help by throwing as well, with a success code. That case is left to
        // app.exit, which prints the help, while real mistakes go to standard error with their own
        // code.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            return app.exit(error);  // --help
        }
        std::cerr << ParseErrorText(app, error) << "\nRun with --help for more information.\n";
        return error.get_exit_code();
    }
    // Copied before any command is chosen, since the branches below pass these options on. An
    // option that was not given leaves its string empty.
    options.dataDirectory = dataDirectory;
    options.assetRoot = assetRoot;
    options.tableSource = tableSource;
    // Set only when --seed was typed, because the variable's starting 0 could not be told from a
    // seed of 0 that was asked for.
    if (*seedOption) {
        options.seed = seed;
    }

    // --record is a global option and fallthrough lets it follow any command, so the parser
    // accepts it everywhere. This check refuses it for each command except simulate.
    if (*recordOption && (*tables || *serve || *bake || *replay || *soak || *balance)) {
        std::cerr << "armorfront: --record records battles: it goes with the window game or simulate\n";
        return 2;
    }
    if (*replay) {
        return RunReplay(replayFile, options);
    }
    if (tables->got_subcommand("dump")) {
        return RunTablesDump(options);
    }
    if (tables->got_subcommand("validate")) {
        return RunTablesValidate(options);
    }
    if (*serve) {
        return RunServeTables(options, serveDirectory, bind, port);
    }
    if (*simulate) {
        simulation.game = options;
        simulation.record = record;
        // As with the seed, a typed 0 means the first stage, while leaving the option out keeps
        // the default, the stored progress.
        if (*stageOption) {
            simulation.stageIndex = stageIndex;
        }
        return RunSimulate(simulation);
    }
    if (*soak) {
        soakOptions.game = options;
        soakOptions.heapCounter = LiveHeapCount;
        return RunSoak(soakOptions);
    }
    if (*bake) {
        return RunBakeNavMesh(options, bakeScene);
    }
    if (*balance) {
        // Checked by hand because the need depends on another option: a plan is only printed, but
        // playing battles or reading finished results ends in a report that needs a folder.
        if (!balancing.plan && balancing.out.empty()) {
            std::cerr << "armorfront balance: --out DIR is needed: the folder the report is written to\n";
            return 2;
        }
        balancing.game = options;
        balancing.binary = argv[0];
        return RunBalance(balancing);
    }
    // Reached only when no command was given, so a command typed together with --headless still
    // runs as that command.
    if (headless) {
        return RunHeadless(options);
    }
    // The size, full screen, frame-rate and screenshot time settings were parsed straight into
    // window. Only these two names were held in strings of their own and are still to be copied.
    window.screenshot.file = screenshot;
    window.record = record;
    return RunWindow(options, window);
}

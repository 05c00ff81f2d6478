/*
 * Each command turns the options into one run and an exit code. The commands that play or load
 * build a GameApp, wait for the home screen or for the tables, and then read the results through
 * InfoManager::One and NetLoader::One. Those reads have to come before the GameApp leaves scope,
 * because its destructor destroys the world. Results go to standard output and complaints to
 * standard error, so a dump can be piped. Serving tables and baking need no GameApp: they settle
 * the asset root and hand over to the engine.
 */
#include "app/Commands.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"
#include "platform/http/TableServer.h"
#include "platform/navigation/BakeNavMeshCommand.h"
#include "shell/UIController.h"
#include "tables/InfoDump.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A guard only: loading from a table server keeps to its own deadline ("TableLoadTimeoutMs").
constexpr double kMaxLoadingSeconds = 900;

void PrintRegistryCounts(const InfoManager& infos) {
    // A vector of pairs, not a map, so the lines come out in the order written here.
    const std::vector<std::pair<const char*, int>> counts = {
        {"StageDic", infos.StageDic.Count()},
        {"NormalStageList", static_cast<int>(infos.NormalStageList.size())},
        {"TroopProduceDic", infos.TroopProduceDic.Count()},
        {"TroopDic", infos.TroopDic.Count()},
        {"AllTroopDic", infos.AllTroopDic.Count()},
        {"TroopEffectDic", infos.TroopEffectDic.Count()},
        {"EffectDic", infos.EffectDic.Count()},
        {"HitDic", infos.HitDic.Count()},
        {"AttackDic", infos.AttackDic.Count()},
        {"ClipsDic", infos.ClipsDic.Count()},
        {"TroopClipsDic", infos.TroopClipsDic.Count()},
        {"SoundDic", infos.SoundDic.Count()},
        {"TroopSoundDic", infos.TroopSoundDic.Count()},
        {"TroopVoiceDic", infos.TroopVoiceDic.Count()},
        {"RankDic", infos.RankDic.Count()},
        {"SupportDic", infos.SupportDic.Count()},
        {"StoryDic", infos.StoryDic.Count()},
        {"TextDic", infos.TextDic.Count()},
        {"FortDic", infos.FortDic.Count()},
        {"AttachmentDic", infos.AttachmentDic.Count()},
        {"EndlessDic", infos.EndlessDic.Count()},
        {"EndlessExpanDic", infos.EndlessExpanDic.Count()},
    };
    for (const auto& [name, count] : counts) {
        std::cout << name << ": " << count << "\n";
    }
}

/// Says on standard error how many tables did not load and why, one line each: the run goes on
/// without their records, which would otherwise only show as empty maps.
void ReportMissingTables(const NetLoader& loader) {
    // The messages are gathered before anything is printed because the heading states how many
    // there are. Problems of another kind are passed over.
    std::vector<std::string> lines;
    for (const TableProblem& problem : loader.LoadProblems()) {
        if (problem.Type == TableProblem::Kind::MissingTable) {
            lines.push_back(problem.Message);
        }
    }
    if (lines.empty()) {
        return;
    }
    std::cerr << "armorfront: " << lines.size() << " of the " << NetLoader::kTableCount
              << " tables did not load; the run goes on without " << (lines.size() == 1 ? "its" : "their")
              << " records:\n";
    for (const std::string& line : lines) {
        std::cerr << "  " << line << "\n";
    }
}

}  // namespace

bool LoadTables(GameApp& game) {
    game.BuildTableLoaders();
    NetLoader::One->LoadInfos();
    // In Release mode Process has to go one step past the tables: with N tables the wait ends at N
    // + 1, against N with a table server. Waiting for N in both cases would stop one step early.
    const int finalProcess = NetLoader::Release ? NetLoader::kTableCount + 1 : NetLoader::kTableCount;
    if (!game.RunHeadlessUntil([&] { return NetLoader::One->Process >= finalProcess; }, kMaxLoadingSeconds)) {
        std::cerr << "armorfront: the tables did not finish loading\n";
        return false;
    }
    return true;
}

int RunHeadless(const GameOptions& options) {
    GameApp game(options);
    // The state log is the run's story: show it whether or not the debug log is on.
    const int listener = engine::Log::AddListener([](engine::LogLevel, std::string_view line) {
        // The prefix is ten characters long. A shorter line just yields a shorter substr, which
        // does not match.
        if (line.substr(0, 10) == "GameStage:") {
            std::cout << line << "\n";
        }
    });
    bool home = false;
    // The listener is already in place, so state changes made while the scene is being built are
    // printed too. If building fails, home stays false and the run ends through the same error
    // exit as a time-out.
    if (game.BuildMainScene()) {
        home = game.RunHeadlessUntil(
            [] { return UIController::One && UIController::One->LoadBattle && UIController::One->LoadBattle->ActiveSelf(); },
            kMaxLoadingSeconds);
    }
    // Removed before the results are printed, so no later state line can land among them.
    engine::Log::RemoveListener(listener);
    if (!home) {
        std::cerr << "armorfront: the home screen was not reached\n";
        return 1;
    }
    std::cout << "home screen reached\n";
    PrintRegistryCounts(*InfoManager::One);
    ReportMissingTables(*NetLoader::One);
    return 0;
}

// Only an unfinished load gives exit code 1. Missing tables are reported on standard error, and
// the dump still counts as a success.
int RunTablesDump(const GameOptions& options) {
    GameApp game(options);
    if (!LoadTables(game)) {
        return 1;
    }
    std::cout << DumpInfos(*InfoManager::One, NetLoader::One->Process) << "\n";
    ReportMissingTables(*NetLoader::One);
    return 0;
}

int RunTablesValidate(const GameOptions& options) {
    GameApp game(options);
    if (!LoadTables(game)) {
        return 1;
    }
    const std::vector<TableProblem> problems = NetLoader::One->CheckTables(*InfoManager::One);
    std::cout << FormatValidationReport(problems) << "\n";
    // Exit code 1 therefore has two meanings, told apart by the output: the load did not finish,
    // or the report lists problems.
    return problems.empty() ? 0 : 1;
}

int RunServeTables(const GameOptions& options, const std::string& directory, const std::string& bind, int port) {
    // GameApp's constructor normally applies this option. No GameApp exists here, so it has to be
    // done before Shared() is asked for its root.
    if (!options.assetRoot.empty()) {
        engine::Resources::SetShared(options.assetRoot);
    }
    // With the asset root at "assets" and no directory given, the folder served is "assets/Infos".
    const std::filesystem::path served =
        directory.empty() ? engine::Resources::Shared().Root() / "Infos" : std::filesystem::path(directory);
    return engine::RunTableServer(served, bind, port);
}

int RunBakeNavMesh(const GameOptions& options, const std::string& scene) {
    // As in RunServeTables, the root must be set first, since the bake below reads it from the
    // shared resources.
    if (!options.assetRoot.empty()) {
        engine::Resources::SetShared(options.assetRoot);
    }
    return engine::BakeNavMeshCommand(scene, engine::Resources::Shared().Root());
}

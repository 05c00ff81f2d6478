// The armorfront binary's table tools on the shipped tables.

#include "platform/http/TableServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct BinaryRun {
    int exitCode;
    std::string output;
};

BinaryRun RunBinary(const std::string& arguments) {
    const std::string command = std::string(ARMORFRONT_BINARY) + " " + arguments + " 2>/dev/null";
    BinaryRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 65536> buffer;
    size_t read;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const std::filesystem::path kShippedTables = std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / "Infos";

}  // namespace

TEST(CommandLine, ShippedTablesValidate) {
    const BinaryRun run = RunBinary("tables validate --data-dir " + testing::TempDir());
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(CommandLine, DumpIsTheSameFromResourcesFolderAndServer) {
    engine::TableServer server(kShippedTables);
    ASSERT_TRUE(server.Start());
    const std::string data = " --data-dir " + testing::TempDir();
    const BinaryRun fromResources = RunBinary("tables dump" + data);
    const BinaryRun fromFolder = RunBinary("tables dump --source " + kShippedTables.string() + data);
    const BinaryRun fromServer = RunBinary("tables dump --table-server " + server.BaseUrl() + data);
    server.Stop();
    ASSERT_EQ(fromResources.exitCode, 0);
    ASSERT_EQ(fromFolder.exitCode, 0);
    ASSERT_EQ(fromServer.exitCode, 0);

    nlohmann::ordered_json resources = nlohmann::ordered_json::parse(fromResources.output);
    nlohmann::ordered_json folder = nlohmann::ordered_json::parse(fromFolder.output);
    nlohmann::ordered_json served = nlohmann::ordered_json::parse(fromServer.output);
    EXPECT_EQ(resources["Process"], 24);
    EXPECT_EQ(folder["Process"], 24);
    EXPECT_EQ(served["Process"], 23);
    EXPECT_GT(resources["TroopDic"].size(), 10u);
    for (auto* dump : {&resources, &folder, &served}) {
        dump->erase("Process");
    }
    EXPECT_EQ(resources, folder);
    EXPECT_EQ(resources, served);
}

TEST(CommandLine, HeadlessReachesHomeAndCountsRecords) {
    const BinaryRun run = RunBinary("--headless --data-dir " + testing::TempDir());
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

    const nlohmann::ordered_json report = nlohmann::ordered_json::parse(first.output);
    std::vector<std::string> keys;
    for (const auto& [key, value] : report.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"stage", "mode", "seed", "result", "battleTime", "destroyedTanks",
                                              "destroyedDefenders", "wave", "trained", "funds", "stateHash"}));
    EXPECT_EQ(report["mode"], "normal");
    EXPECT_EQ(report["seed"], 5);
    EXPECT_EQ(report["result"], "defeat") << "nobody defends the base";
    EXPECT_EQ(report["trained"].size(), 0u);
}

TEST(CommandLine, SimulateRefusesAStageOutsideTheList) {
    const BinaryRun run = RunBinary("simulate --stage 99");
    EXPECT_EQ(run.exitCode, 1);
}

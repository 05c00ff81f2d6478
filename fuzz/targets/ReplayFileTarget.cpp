// Replay files: read as `armorfront replay` reads them, and what was read written out and read
// back, which must give the same text: a replay that changes on its way through the file would
// play another battle.

#include "FuzzTarget.h"
#include "app/BattleReporter.h"
#include "app/ReplayFile.h"
#include "engine_interfaces/StateVisitor.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

/// The last line is "check " and the hash of everything before it: put the hash right after a
/// mutation, so mutations reach the lines it guards. A mutation of the check line itself stays.
void MendCheckLine(uint8_t* data, size_t size) {
    constexpr std::string_view kKey = "check ";
    constexpr size_t kLine = kKey.size() + 16 + 1;
    if (size < kLine || data[size - 1] != '\n' || (size > kLine && data[size - kLine - 1] != '\n') ||
        std::memcmp(data + size - kLine, kKey.data(), kKey.size()) != 0) {
        return;
    }
    const std::string_view body(reinterpret_cast<const char*>(data), size - kLine);
    const std::string hash = HashText(engine::HashBytes(body));
    std::memcpy(data + size - kLine + kKey.size(), hash.data(), hash.size());
}

class ReplayFileTarget : public FuzzTarget {
public:
    void Run(std::string_view input) override {
        ReplayFile replay;
        std::string error;
        if (!ReplayFile::FromText(input, replay, error)) {
            return;
        }
        const std::string written = replay.ToText();
        ReplayFile again;
        if (!ReplayFile::FromText(written, again, error) || again.ToText() != written) {
            std::cerr << "fuzz: a replay read and written again does not read back the same"
                      << (error.empty() ? "" : ": " + error) << "\n";
            std::abort();
        }
    }
};

std::vector<std::string> ReplaySeeds() {
    using engine::RawInput;
    using Event = ReplayFile::Input::Event;
    ReplayFile battle;
    battle.tableSetHash = 0x00c0ffee12345678ull;
    battle.seed = 42;
    battle.randomDraws = 3;
    battle.stageIndex = 2;
    battle.screenWidth = 540;
    battle.screenHeight = 960;
    battle.clock = {2.5, 2.5, 2.48, 0.02, 150, 1};
    for (int frame = 0; frame < 5; ++frame) {
        battle.AddFrame(frame == 3 ? 0.05 : 1.0 / 60);
    }
    battle.resizes.push_back({2, 960, 540});
    battle.inputs.push_back({.frame = 0, .step = 1, .raw = {RawInput::Kind::TouchDown, {{1, {270, 800}}}}});
    battle.inputs.push_back(
        {.frame = 1, .step = 2, .duringFrame = true, .raw = {RawInput::Kind::TouchMoves, {{1, {280, 700}}}}});
    battle.inputs.push_back({.frame = 2, .step = 3, .raw = {RawInput::Kind::TouchUp, {{1, {280, 700}}}}});
    battle.inputs.push_back({.frame = 3, .step = 4, .raw = {RawInput::Kind::Wheel, {{0, {270, 480}}}, -40}});
    battle.inputs.push_back({.frame = 3, .event = Event::Key, .key = engine::Key::Escape});
    battle.inputs.push_back({.frame = 4, .event = Event::Focus, .on = false});
    battle.inputs.push_back({.frame = 4, .event = Event::Pause, .on = true});
    battle.hashes.push_back({50, 0x0123456789abcdefull});
    battle.endSteps = 60;
    battle.report = R"({"stage":3,"result":"victory","stateHash":"0123456789abcdef"})";

    ReplayFile endless;
    endless.endless = true;
    endless.screenWidth = 1080;
    endless.screenHeight = 1920;
    endless.AddFrame(0.02);
    endless.report = R"({"result":"defeat"})";
    return {battle.ToText(), endless.ToText()};
}

const bool added = AddFuzzTarget(
    {"replay_file", [] { return std::make_unique<ReplayFileTarget>(); }, ReplaySeeds, MendCheckLine});

}  // namespace

// Replays fuzz inputs through the targets, without a fuzzer: the seeds and every kept
// regression input, so a fault the fuzzer once found stays fixed in every build.
//
//   armorfront_fuzz_replay REGRESSIONS_DIR
//       every target over its seeds and REGRESSIONS_DIR/<target>/*
//   armorfront_fuzz_replay --target NAME FILE_OR_DIR...
//       one target over the given inputs (to look into a crash the fuzzer reported)
//   armorfront_fuzz_replay --write-seeds NAME DIR
//       writes the target's seeds into DIR, one file each (a fuzzer's starting corpus)
//   armorfront_fuzz_replay --list
//       the targets, one a line: the name and the longest input to fuzz with (0: the longest
//       seed)

#include "FuzzTarget.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

namespace fs = std::filesystem;

/// The files named, folders opened one level deep, in path order.
std::vector<fs::path> InputFiles(const std::vector<fs::path>& places) {
    std::vector<fs::path> files;
    for (const fs::path& place : places) {
        if (fs::is_directory(place)) {
            std::vector<fs::path> inside;
            for (const auto& entry : fs::directory_iterator(place)) {
                if (entry.is_regular_file()) {
                    inside.push_back(entry.path());
                }
            }
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else if (fs::exists(place)) {
            files.push_back(place);
        }
    }
    return files;
}

/// Runs `info` over its seeds (when asked) and the files; returns the inputs run.
int Replay(const FuzzTargetInfo& info, bool seeds, const std::vector<fs::path>& places) {
    std::unique_ptr<FuzzTarget> target = info.make();
    int count = 0;
    if (seeds) {
        for (const std::string& seed : info.seeds()) {
            target->Run(seed);
            ++count;
        }
    }
    for (const fs::path& file : InputFiles(places)) {
        target->Run(ReadFileBytes(file.string()));
        ++count;
    }
    return count;
}

int ReplayAll(const fs::path& regressions) {
    for (const FuzzTargetInfo& info : FuzzTargets()) {
        const int count = Replay(info, true, {regressions / info.name});
        std::cout << info.name << ": " << count << " inputs\n";
    }
    return 0;
}

int WriteSeeds(const FuzzTargetInfo& info, const fs::path& directory) {
    fs::create_directories(directory);
    int index = 0;
    for (const std::string& seed : info.seeds()) {
        std::ofstream(directory / ("seed-" + std::to_string(index++)), std::ios::binary) << seed;
    }
    return 0;
}

int Usage() {
    std::cerr << "usage: armorfront_fuzz_replay REGRESSIONS_DIR | --target NAME FILE_OR_DIR... | "
                 "--write-seeds NAME DIR | --list\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--list") {
        for (const FuzzTargetInfo& info : FuzzTargets()) {
            std::cout << info.name << " " << info.maxLength << "\n";
        }
        return 0;
    }
    if (args.size() == 1 && args[0].substr(0, 2) != "--") {
        return ReplayAll(args[0]);
    }
    if (args.size() < 2 || (args[0] != "--target" && args[0] != "--write-seeds")) {
        return Usage();
    }
    const FuzzTargetInfo* info = FindFuzzTarget(args[1]);
    if (info == nullptr) {
        std::cerr << "armorfront_fuzz_replay: no target \"" << args[1] << "\" (--list names them)\n";
        return 2;
    }
    if (args[0] == "--write-seeds") {
        return args.size() == 3 ? WriteSeeds(*info, args[2]) : Usage();
    }
    const int count = Replay(*info, false, std::vector<fs::path>(args.begin() + 2, args.end()));
    std::cout << info->name << ": " << count << " inputs\n";
    return 0;
}

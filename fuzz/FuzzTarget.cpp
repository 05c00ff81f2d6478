/*
 * Keeps the process-wide list of fuzz targets and reads the shipped files they are seeded from.
 * Static initializers in the target files fill the list before main, and both programs then look
 * targets up by name or walk them all. The asset readers join their paths to a root fixed at build
 * time.
 */
#include "FuzzTarget.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Built on first use, so a static initializer in another file can add a target whatever order the
// files are initialized in.
std::vector<FuzzTargetInfo>& Targets() {
    static std::vector<FuzzTargetInfo> targets;
    return targets;
}

}  // namespace

std::string ReadFileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::vector<FuzzTargetInfo>& FuzzTargets() {
    return Targets();
}

const FuzzTargetInfo* FindFuzzTarget(std::string_view name) {
    for (const FuzzTargetInfo& info : Targets()) {
        if (info.name == name) {
            return &info;
        }
    }
    return nullptr;
}

bool AddFuzzTarget(FuzzTargetInfo info) {
    Targets().push_back(std::move(info));
    return true;
}

std::string FuzzAssetRoot() {
    return ARMORFRONT_SOURCE_ASSETS;
}

std::string ReadAssetFile(const std::string& relative) {
    return ReadFileBytes((std::filesystem::path(FuzzAssetRoot()) / relative).string());
}

std::vector<std::string> ReadAssetFiles(const std::string& folder, std::string_view suffix) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(FuzzAssetRoot()) / folder)) {
        const std::string name = entry.path().filename().string();
        // The length test comes first because the subtraction would wrap for a name shorter than
        // the suffix.
        if (entry.is_regular_file() && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no set order; sorting keeps the seeds in the same order on every
    // run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> contents;
    for (const auto& file : files) {
        contents.push_back(ReadFileBytes(file.string()));
    }
    return contents;
}

#pragma once
// A fuzz target: one reader of outside data, driven through its public entry point with bytes
// that a fuzzer makes up.
//
// The same targets serve two programs: the libFuzzer binary (armorfront_fuzz, sanitizer build
// only), which runs one target per process, and the replay program (armorfront_fuzz_replay,
// every build), which runs each target over its seeds and its kept regression inputs so a
// fixed fault stays fixed in the normal tests.
//
// A target sets its world up once, when it is made, and keeps it for every input: an input
// must leave nothing behind that changes what the next one does or costs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FuzzTarget {
public:
    virtual ~FuzzTarget() = default;
    /// Feeds one input to the reader. Returns normally for every input, good or bad; a fault
    /// shows as a sanitizer report, an abort or a hang.
    virtual void Run(std::string_view input) = 0;
};

/// Puts right, in place, what a mutation of `size` bytes at `data` broke that the reader
/// checks first (a checksum), so mutations reach the parts behind that check.
using FuzzMender = void (*)(uint8_t* data, size_t size);

struct FuzzTargetInfo {
    std::string name;
    /// Makes the target with its world set up.
    std::function<std::unique_ptr<FuzzTarget>()> make;
    /// The seed inputs, built from the shipped files.
    std::function<std::vector<std::string>()> seeds;
    /// Null: the fuzzer's mutations are kept as they are.
    FuzzMender mend = nullptr;
    /// [bytes] the longest input the fuzzer makes (longer seeds are cut); 0: the longest seed.
    /// Line-based tables read a cut text as rows and a cut last row, so they fuzz at a length
    /// that keeps each input fast; JSON, XML and binary files cut short only fail to parse.
    size_t maxLength = 0;
};

/// Every target, in the order they were added.
const std::vector<FuzzTargetInfo>& FuzzTargets();
/// The target named `name`, or null.
const FuzzTargetInfo* FindFuzzTarget(std::string_view name);
/// Adds a target; returns true so a file can add its targets in a static initializer.
bool AddFuzzTarget(FuzzTargetInfo info);

/// The bytes of `file`; empty when it cannot be read.
std::string ReadFileBytes(const std::string& file);
/// The root of the shipped assets the targets read and seed from.
std::string FuzzAssetRoot();
/// The bytes of the shipped file `relative` (to the asset root); empty when it is missing.
std::string ReadAssetFile(const std::string& relative);
/// The bytes of every shipped file under `folder` (relative to the asset root, searched
/// recursively) whose name ends in `suffix`, in path order.
std::vector<std::string> ReadAssetFiles(const std::string& folder, std::string_view suffix);

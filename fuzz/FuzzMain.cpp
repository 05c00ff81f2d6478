// The libFuzzer entry points: one target per process, named by "--target=NAME" among the
// arguments (libFuzzer leaves arguments that start with "--" alone) or by the environment
// variable ARMORFRONT_FUZZ_TARGET.

#include "FuzzTarget.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// Points into the vector behind FuzzTargets(), so adding a target after LLVMFuzzerInitialize has
// set this could leave it dangling.
const FuzzTargetInfo* chosen = nullptr;
FuzzTarget* target = nullptr;  // lives for the whole process

// The first "--target=" argument wins, and the environment is read only when there is none: a bare
// "--target=" gives the empty name, not the variable's.
std::string TargetName(int argc, char** argv) {
    constexpr std::string_view kFlag = "--target=";
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).substr(0, kFlag.size()) == kFlag) {
            return argv[i] + kFlag.size();
        }
    }
    const char* fromEnvironment = std::getenv("ARMORFRONT_FUZZ_TARGET");
    return fromEnvironment ? fromEnvironment : "";
}

}  // namespace

// libFuzzer calls this once before the first input. An unknown name ends the process here, which
// is why the functions below use `target` and `chosen` without a null check.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string name = TargetName(*argc, *argv);
    chosen = FindFuzzTarget(name);
    if (chosen == nullptr) {
        std::cerr << "armorfront_fuzz: " << (name.empty() ? "no target named" : "no target \"" + name + "\"")
                  << "; give --target=NAME, one of:";
        for (const FuzzTargetInfo& info : FuzzTargets()) {
            std::cerr << " " << info.name;
        }
        std::cerr << "\n";
        std::exit(2);
    }
    target = chosen->make().release();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target->Run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int) {
    const size_t mutated = LLVMFuzzerMutate(data, size, maxSize);
    if (chosen->mend != nullptr) {
        // The mutation may grow or shrink the input, so the mender gets the new length: a navgraph
        // checksum belongs in the last 8 of the mutated bytes.
        chosen->mend(data, mutated);
    }
    return mutated;
}

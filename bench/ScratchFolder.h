#pragma once
// Where a benchmark writes the assets it builds. The folder is named after the process, so two
// benchmark runs at the same time never share (and delete) each other's files.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace bench {

inline std::filesystem::path ScratchFolder(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("armorfront-bench-" + name + "-" + std::to_string(static_cast<long>(::getpid())));
}

}  // namespace bench

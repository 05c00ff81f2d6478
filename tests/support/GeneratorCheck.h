#pragma once
// Whether the committed output of an asset generator under tools/ is what it makes now: the
// script's own --check run on the source assets.

#include <cstdlib>
#include <string>

namespace testing_support {

/// True when python3, which runs the generators, is installed.
inline bool HasPython() {
    return std::system("python3 --version > /dev/null 2>&1") == 0;
}

/// Runs `python3 tools/<script> --check` on the source assets; true when nothing is missing or
/// stale.
inline bool GeneratedOutputIsCurrent(const std::string& script) {
    const std::string assets = ARMORFRONT_SOURCE_ASSETS;
    const std::string command =
        "python3 " + assets + "/../tools/" + script + " --check --assets " + assets + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace testing_support

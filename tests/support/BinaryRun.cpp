/*
 * Runs the game binary through a shell and collects its output, errors and exit code, and makes
 * edited copies of the shipped tables for it to read.
 */
#include "support/BinaryRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace testing_support {

const std::filesystem::path kShippedTables = std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / "Infos";

BinaryRun RunBinary(const std::string& arguments, const std::string& environment) {
    const TempDirectory scratch;
    const std::filesystem::path errorFile = scratch.Path() / "stderr";
    // The default data directory lies in `scratch`, which is deleted when the run returns.
    const std::string data = arguments.find("--data-dir") == std::string::npos
                                 ? " --data-dir " + (scratch.Path() / "data").string()
                                 : "";
    // popen carries standard output only, so standard error goes to a file that is read after the
    // process ends.
    const std::string command =
        environment + " " + ARMORFRONT_BINARY + " " + arguments + data + " 2>" + errorFile.string();
    BinaryRun run{-1, "", ""};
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
    // A process ended by a signal has no exit status and gives -1, as does a failed popen.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = ReadFile(errorFile);
    return run;
}

EditedTables::EditedTables(const std::function<void(const std::string& name, std::string& text)>& edit) {
    for (const auto& entry : std::filesystem::directory_iterator(kShippedTables)) {
        std::string text = ReadFile(entry.path());
        edit(entry.path().filename().string(), text);
        _folder.Write(entry.path().filename(), text);
    }
}

}  // namespace testing_support

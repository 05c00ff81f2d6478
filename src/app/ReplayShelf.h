#pragma once
// The window game's keeper of replays: the result screen's save button writes the replay of the
// battle just finished (recorded by a BattleRecorder) into the "replays" folder of the data
// directory, as "replay-YYYYMMDD-HHMMSS.txt" by the local time of the save ("-2", "-3" ... when
// that name is taken).

#include "app/BattleRecorder.h"
#include "shell/ReplayKeeper.h"

#include <filesystem>

class ReplayShelf final : public ReplayKeeper {
public:
    ReplayShelf(const BattleRecorder& recorder, std::filesystem::path dataDirectory);

    bool SaveLastReplay(std::string& name) override;
    /// The folder the replays go to.
    std::filesystem::path Folder() const { return _dataDirectory / "replays"; }

private:
    /// A file name in Folder() that no file has yet, from the local time now.
    std::filesystem::path _freshName() const;

    const BattleRecorder& _recorder;
    std::filesystem::path _dataDirectory;
};

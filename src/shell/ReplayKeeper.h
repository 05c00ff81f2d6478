#pragma once
// Where the replay of a finished battle can be kept: the result screen's save button asks the
// keeper the application gives it (the window game records every battle; a headless run has no
// keeper, and its result screen no save button).

#include <string>

class ReplayKeeper {
public:
    virtual ~ReplayKeeper() = default;
    /// Saves the replay of the battle whose result shows. True with `name` set to what the
    /// player is told (the saved file's name); false with `name` empty when it could not be
    /// saved (logged with why).
    virtual bool SaveLastReplay(std::string& name) = 0;
};

#pragma once
// Word of each write to the data directory, for a platform that must copy the directory to
// where it outlives the page (the browser build keeps it in IndexedDB). On the desktop nobody
// listens: the files are on disk already.

#include <functional>

namespace engine {

/// Called after every file of the data directory that was written whole (the settings, a line
/// of statistics); empty: nobody is told. Main thread only.
void SetDataWrittenListener(std::function<void()> listener);
/// Tells the listener, if there is one.
void NotifyDataWritten();

}  // namespace engine

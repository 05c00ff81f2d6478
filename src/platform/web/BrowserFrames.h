#pragma once
// The browser build's frames and data directory.
//
// A page may not loop: it hands the browser a callback that runs once each time the page is
// painted (requestAnimationFrame, through emscripten_set_main_loop), and returns. The frame
// loop of the window front end runs one frame in each callback instead of pacing itself.
//
// Each drawn frame's CPU time on the main thread is kept for the page, the last 240 frames:
// Module.armorfrontFrameCpuMs has [step, draw] in milliseconds, the game's step and its
// drawing (the GL calls; not the browser's compositing).
//
// The data directory lives in memory and is copied to IndexedDB after every write to it, so the
// progress is kept across reloads; page_pre.js reads it back before main() runs.

#include "platform/sdl/FrameLoop.h"

#include <functional>

namespace engine::web {

/// Where the page keeps its settings and statistics (mounted from IndexedDB).
inline constexpr const char* kDataDirectory = "/data";

/// True on a page; false under Node, which has no canvas to draw on.
bool OnPage();

/// Runs `loop` one frame (RunFrame, Show) per painted frame of the page, from now on, until
/// the game quits; `onQuit` runs once then (from a frame callback). Returns at once; `loop`,
/// `world` and what the callbacks use must outlive the frames.
void RunInBrowserFrames(FrameLoop& loop, World& world, FrameCallbacks callbacks,
                        std::function<void()> onQuit);

/// Copies the data directory to IndexedDB after every write to it (SetDataWrittenListener).
void KeepDataInIndexedDb();

}  // namespace engine::web

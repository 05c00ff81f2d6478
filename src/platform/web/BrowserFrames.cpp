#include "platform/web/BrowserFrames.h"

#include "platform/settings/DataWrites.h"

#include <emscripten.h>

#include <memory>
#include <utility>

extern "C" {
void armorfront_persist_data();
int armorfront_on_page();
void armorfront_frame_cpu(double milliseconds);
}

namespace engine::web {
namespace {

struct Frames {
    FrameLoop* loop = nullptr;
    World* world = nullptr;
    FrameCallbacks callbacks;
    std::function<void()> onQuit;
};

void RunOneFrame(void* argument) {
    auto* frames = static_cast<Frames*>(argument);
    const double start = emscripten_get_now();
    const FrameOutcome outcome = frames->loop->RunFrame(*frames->world, frames->callbacks);
    if (outcome == FrameOutcome::Drawn) {
        frames->loop->Show();
        armorfront_frame_cpu(emscripten_get_now() - start);
    } else if (outcome == FrameOutcome::Quit) {
        emscripten_cancel_main_loop();
        std::function<void()> onQuit = std::move(frames->onQuit);
        delete frames;
        if (onQuit) {
            onQuit();
        }
    }
}

}  // namespace

bool OnPage() {
    return armorfront_on_page() != 0;
}

void RunInBrowserFrames(FrameLoop& loop, World& world, FrameCallbacks callbacks,
                        std::function<void()> onQuit) {
    auto* frames = new Frames{&loop, &world, std::move(callbacks), std::move(onQuit)};
    // 0 frames per second: at the page's own paint rate. No simulated endless loop: the caller
    // returns, and main() with it, while the frames go on.
    emscripten_set_main_loop_arg(RunOneFrame, frames, 0, 0);
}

void KeepDataInIndexedDb() {
    SetDataWrittenListener([] { armorfront_persist_data(); });
}

}  // namespace engine::web

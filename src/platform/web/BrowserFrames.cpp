#include "platform/web/BrowserFrames.h"

#include "platform/settings/DataWrites.h"

#include <emscripten.h>

#include <memory>
#include <utility>

extern "C" {
void armorfront_persist_data();
int armorfront_on_page();
void armorfront_frame_cpu(double stepMilliseconds, double drawMilliseconds);
}

namespace engine::web {
namespace {

struct Frames {
    FrameLoop* loop = nullptr;
    World* world = nullptr;
    FrameCallbacks callbacks;
    std::function<void()> onQuit;
    double stepMs = 0;  ///< [ms] of the last frame
    double drawMs = 0;
};

// The frame's callbacks, each timed: what the game's step and its drawing cost on the main
// thread.
FrameCallbacks Timed(FrameCallbacks callbacks, double& stepMs, double& drawMs) {
    return {
        [step = std::move(callbacks.step), &stepMs](double seconds) {
            const double start = emscripten_get_now();
            step(seconds);
            stepMs = emscripten_get_now() - start;
        },
        [draw = std::move(callbacks.draw), &drawMs](int width, int height) {
            const double start = emscripten_get_now();
            draw(width, height);
            drawMs = emscripten_get_now() - start;
        },
    };
}

void RunOneFrame(void* argument) {
    auto* frames = static_cast<Frames*>(argument);
    const FrameOutcome outcome = frames->loop->RunFrame(*frames->world, frames->callbacks);
    if (outcome == FrameOutcome::Drawn) {
        frames->loop->Show();
        armorfront_frame_cpu(frames->stepMs, frames->drawMs);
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
    auto* frames = new Frames{&loop, &world, {}, std::move(onQuit)};
    frames->callbacks = Timed(std::move(callbacks), frames->stepMs, frames->drawMs);
    // 0 frames per second: at the page's own paint rate. No simulated endless loop: the caller
    // returns, and main() with it, while the frames go on.
    emscripten_set_main_loop_arg(RunOneFrame, frames, 0, 0);
}

void KeepDataInIndexedDb() {
    SetDataWrittenListener([] { armorfront_persist_data(); });
}

}  // namespace engine::web

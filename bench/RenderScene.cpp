// Draw calls and CPU time of one frame of the scene renderer with 100, 500 and 2000 units on
// screen: the shipped "Map_Plains" scene seen through the battle camera's pose (80 up, pitched
// 60 degrees, 60 degree field of view, 1080 x 1920), units of every kind made from the shipped
// part templates (one in ten selected, with its ring; one in ten trailing dust or smoke), and a
// move line. Draw calls must stay flat as the units grow (one instanced draw per mesh shape);
// the goal is at most 100 for a 500-unit battle.
//
//   BM_SceneCollect        the renderer's own CPU work without GL: the scene walk, culling,
//                          batching, sorting and line widening
//   BM_SceneFrame          DrawScene alone: that plus GL submission (with Mesa's software
//                          driver this includes its vertex shading, done on the calling thread)
//   BM_SceneFrameFinished  DrawScene and glFinish: Mesa's rasteriser threads included
// Counters: draw_calls, instances (mesh renderers drawn), per_unit (time per unit on screen)
// and allocs_per_frame (heap allocations of the renderer in a steady scene: should be 0).
//
// No display is needed: the program makes an EGL context on Mesa's surfaceless platform (the
// llvmpipe software renderer; Debian's libegl1 brings libegl-mesa0 and libgl1-mesa-dri) and
// draws into an off-screen framebuffer.
//   ninja -C <build> bench_RenderScene && <build>/bench_RenderScene

#include "engine_interfaces/Animator.h"
#include "engine_interfaces/Application.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Lines.h"
#include "engine_interfaces/MeshRenderer.h"
#include "engine_interfaces/Particles.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Templates.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneCollector.h"

#include <benchmark/benchmark.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounter.h"

namespace {

constexpr int kScreenWidth = 1080;
constexpr int kScreenHeight = 1920;

/// An OpenGL 3.3 core context without any window system, drawing into a framebuffer object of
/// the game's screen size.
class OffscreenContext {
public:
    /// Empty when the context is ready, else why not.
    std::string Open() {
        _display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (_display == EGL_NO_DISPLAY || !eglInitialize(_display, nullptr, nullptr)) {
            return "Mesa's surfaceless EGL platform is not available (install libegl-mesa0)";
        }
        eglBindAPI(EGL_OPENGL_API);
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        _context = eglCreateContext(_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (_context == EGL_NO_CONTEXT ||
            !eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) {
            return "no OpenGL 3.3 core context from EGL (install libgl1-mesa-dri)";
        }
        glGenRenderbuffers(2, _renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kScreenWidth, kScreenHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, _renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kScreenWidth, kScreenHeight);
        glGenFramebuffers(1, &_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _renderbuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  _renderbuffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            return "the off-screen framebuffer is incomplete";
        }
        return {};
    }

    ~OffscreenContext() {
        if (_context != EGL_NO_CONTEXT) {
            glDeleteFramebuffers(1, &_framebuffer);
            glDeleteRenderbuffers(2, _renderbuffers);
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(_display, _context);
        }
        if (_display != EGL_NO_DISPLAY) {
            eglTerminate(_display);
        }
    }

private:
    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLContext _context = EGL_NO_CONTEXT;
    GLuint _framebuffer = 0;
    GLuint _renderbuffers[2] = {0, 0};
};

std::unique_ptr<engine::Renderer> g_renderer;

/// The parts of each unit kind, as the troop table names them (main part, hull, third part).
const std::vector<std::vector<std::string>> kUnitLooks = {
    {"Inf_Rifle"},
    {"Inf_Rocket"},
    {"Inf_MG"},
    {"Veh_Scout"},
    {"Veh_IFV_Turret", "Veh_IFV_Hull"},
    {"Veh_ATGM"},
    {"Tank_Light_Turret", "Tank_Light_Hull"},
    {"Tank_Main_Turret", "Tank_Main_Hull"},
    {"Tank_Heavy_Turret", "Tank_Heavy_Hull", "Tank_Heavy_Tracks"},
    {"Inf_Rifle_E"},
    {"Inf_Assault_E"},
    {"Veh_APC_Turret_E", "Veh_APC_Hull_E"},
    {"Tank_Main_Turret_E", "Tank_Main_Hull_E"},
    {"Tank_Heavy_Turret_E", "Tank_Heavy_Hull_E", "Tank_Heavy_Tracks_E"},
};

/// A battlefield with `units` units in the camera's view, its particles under way.
class Battlefield {
public:
    explicit Battlefield(int units) {
        engine::Application::SetScreenSize(kScreenWidth, kScreenHeight);
        engine::Templates::InstantiateScene(
            engine::Templates::Load("Scenes/Map_Plains", engine::ResourceKind::Scene));
        engine::GameObject* eye = engine::GameObject::Create("MainCamera");
        eye->GetTransform().SetPosition({0, 80, -56});
        eye->GetTransform().SetEulerAngles({60, 0, 0});
        camera = eye->AddComponent<engine::Camera>();
        camera->SetMain(true);
        _placeUnits(units);
        engine::LineRenderer* line =
            engine::Lines::Create("BattleDrawPlaneLine", {{-10, 0.2f, -30}, {12, 0.2f, 5}}, 30);
        line->SetColor({0, 1, 0, 1});
        line->Draw3DAuto();
        for (int frame = 0; frame < 30; ++frame) {
            world.StepFrame(1.0 / 30);
        }
    }

    engine::World world;
    engine::Camera* camera = nullptr;

private:
    // Rows across the view: the ground seen from the camera spans about 60 units across near
    // the bottom of the screen and 110 deep.
    void _placeUnits(int units) {
        const int columns = static_cast<int>(std::ceil(std::sqrt(units * 0.55f)));
        const int rows = (units + columns - 1) / columns;
        for (int i = 0; i < units; ++i) {
            const float across =
                (static_cast<float>(i % columns) + 0.5f) / static_cast<float>(columns) - 0.5f;
            const float along = (static_cast<float>(i / columns) + 0.5f) / static_cast<float>(rows);
            engine::GameObject* unit = engine::GameObject::Create("Unit");
            unit->GetTransform().SetPosition({across * 50, 0, -30 + along * 95});
            unit->GetTransform().SetEulerAngles({0, static_cast<float>((i * 37) % 360), 0});
            for (const std::string& part : kUnitLooks[static_cast<size_t>(i) % kUnitLooks.size()]) {
                engine::Templates::Instantiate("Prefabs/Running/Troops/" + part, unit);
            }
            if (i % 10 == 0) {
                _addSelectionRing(unit);
            }
            if (i % 10 == 5) {
                engine::Templates::Instantiate(i % 20 == 5 ? "Prefabs/Running/Effects/Fx_Dust_Trail_S"
                                                           : "Prefabs/Running/Effects/Fx_Wreck_Smoke",
                                               unit);
            }
        }
    }

    static void _addSelectionRing(engine::GameObject* unit) {
        engine::GameObject* ring = engine::GameObject::Create("SelectCircle", unit);
        ring->GetTransform().SetLocalPosition({0, 0.05f, 0});
        auto* mesh = ring->AddComponent<engine::MeshRenderer>();
        mesh->SetShape(engine::PrimitiveShape::Ring);
        mesh->SetSize({3.2f, 0, 3.2f});
        mesh->SetInner(0.85f);
        mesh->SetColor({0.25f, 1, 0.38f, 0.8f});
    }
};

void ReportPerUnit(benchmark::State& state, int units, long long allocations) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["per_unit"] =
        benchmark::Counter(frames * units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

void ReportFrame(benchmark::State& state, int units, long long allocations) {
    const engine::RenderStats& stats = g_renderer->Stats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.meshInstances;
    ReportPerUnit(state, units, allocations);
}

/// The templates used here name no sprites.
class NoTextures final : public engine::TextureSource {
public:
    int TextureFor(const std::string& /*spritePath*/) override { return 0; }
};

void BM_SceneCollect(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    Battlefield field(units);
    engine::MeshLibrary meshes;
    NoTextures textures;
    engine::SceneCollector collector(meshes, textures);
    const engine::Vector2 screen(kScreenWidth, kScreenHeight);
    collector.Collect(field.world, *field.camera, screen);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        collector.Collect(field.world, *field.camera, screen);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["instances"] = collector.Meshes().InstanceCount();
    state.counters["batches"] = static_cast<double>(collector.Meshes().OpaqueBatches().size() +
                                                    collector.Meshes().TransparentBatches().size());
    ReportPerUnit(state, units, allocations);
}
BENCHMARK(BM_SceneCollect)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SceneFrame(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    Battlefield field(units);
    g_renderer->DrawScene(field.world, *field.camera);  // meshes and textures made once
    glFinish();
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        g_renderer->DrawScene(field.world, *field.camera);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        state.PauseTiming();
        glFinish();  // the rasteriser's work is not this benchmark's
        state.ResumeTiming();
    }
    ReportFrame(state, units, allocations);
}
BENCHMARK(BM_SceneFrame)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SceneFrameFinished(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    Battlefield field(units);
    g_renderer->DrawScene(field.world, *field.camera);
    glFinish();
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        g_renderer->DrawScene(field.world, *field.camera);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        glFinish();
    }
    ReportFrame(state, units, allocations);
}
BENCHMARK(BM_SceneFrameFinished)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    OffscreenContext context;
    if (const std::string problem = context.Open(); !problem.empty()) {
        std::fprintf(stderr, "bench_RenderScene: %s\n", problem.c_str());
        return 1;
    }
    engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
    engine::RegisterAnimationComponents();
    engine::RegisterCameraComponents();
    engine::RegisterLineComponents();
    engine::RegisterMeshComponents();
    engine::RegisterParticleComponents();
    std::string error;
    g_renderer = engine::Renderer::Create(error);
    if (!g_renderer) {
        std::fprintf(stderr, "bench_RenderScene: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_renderer.reset();
    return 0;
}

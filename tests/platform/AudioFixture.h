/*
 * Lets a test write sound files, play them through the engine and read back what reached the audio
 * backend. The engine owns the backend, while the fixture keeps a plain pointer for looking into
 * it.
 */
#pragma once
// A fresh headless audio backend, an asset root of its own and an engine world, with the log
// captured; the shared asset root is restored afterwards.

#include "engine_interfaces/Audio.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"
#include "platform/TempDirectory.h"
#include "platform/WavBuilder.h"
#include "platform/core/World.h"
#include "platform/headless/HeadlessAudioBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class AudioFixture : public ::testing::Test {
protected:
    AudioFixture() : _previousRoot(engine::Resources::Shared().Root()) {
        auto backend = std::make_unique<engine::HeadlessAudioBackend>(/*recordEvents=*/true);
        // The pointer has to be taken before the move below, which leaves the local unique_ptr
        // empty.
        audio = backend.get();
        engine::Audio::SetBackend(std::move(backend));
        engine::Resources::SetShared(assets.Path());
    }
    ~AudioFixture() override { engine::Resources::SetShared(_previousRoot); }

    void WriteWav(const std::string& relative, double seconds) const {
        assets.Write(relative, testing_support::WavOfSeconds(seconds));
    }

    std::vector<engine::AudioEvent> EventsOf(engine::AudioEvent::Kind kind) const {
        std::vector<engine::AudioEvent> found;
        // Matching events are copied in the order they were recorded; with no match the result is
        // empty.
        std::copy_if(audio->Events().begin(), audio->Events().end(), std::back_inserter(found),
                     [kind](const engine::AudioEvent& event) { return event.kind == kind; });
        return found;
    }

    testing_support::TempDirectory assets;
    engine::HeadlessAudioBackend* audio = nullptr;
    engine::World world;
    engine::LogCapture log;

private:
    std::filesystem::path _previousRoot;
};

/*
 * Hands the opened mixer to engine::Audio on construction and takes it out again on destruction.
 */
#include "app/SoundDevice.h"

#include "engine_interfaces/Audio.h"
#include "platform/sdl/MixerAudioBackend.h"

#include <iostream>
#include <memory>
#include <string>

SoundDevice::SoundDevice() {
    std::string error;
    std::unique_ptr<engine::MixerAudioBackend> mixer = engine::MixerAudioBackend::Open(error);
    if (!mixer) {
        std::cerr << "armorfront: " << error << "; playing without sound\n";
    }
    // Null here when opening failed, as in the destructor.
    engine::Audio::SetBackend(std::move(mixer));
}

SoundDevice::~SoundDevice() {
    engine::Audio::SetBackend(nullptr);
}

#pragma once
// The sound device for the length of a run: the mixer when a device opens, silence otherwise
// (one line on standard error says so). The backend goes before the device does, after the
// game has let go of its sounds.

class SoundDevice {
public:
    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;
};

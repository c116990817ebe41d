// The output that plays a device's mix: an SDL audio device, 16-bit stereo at the rate
// the device runs at (kDefaultMixRate when it may choose), whose thread pulls
// CDevice::Render. In offline mode (tests and benchmarks) no device is opened, the mix
// runs at the rate the mode names and advances only when Render is called.
#pragma once

#include "backend/audio/device.h"

#include <memory>

namespace audio {

// Chooses, before outputs are opened, whether they reach a real device (the default)
// or mix offline at mixRate.
void SetOfflineMode(bool offline, int mixRate = kDefaultMixRate);
bool IsOfflineMode();

class COutput {
public:
    // Sets the device's mix rate to the output's and starts playing the mix; null when
    // no audio device can be opened (a warning on stderr, once per process). In offline
    // mode it always succeeds, sets the offline rate and opens nothing.
    static std::unique_ptr<COutput> Open(CDevice& device);
    // Closes the device; no callback runs once it returns.
    ~COutput();
    COutput(const COutput&) = delete;
    // A paused output stops pulling the mix, so an inactive game costs no time.
    void SetPaused(bool paused);
    COutput& operator=(const COutput&) = delete;

private:
    explicit COutput(unsigned int sdlDevice) : m_sdlDevice(sdlDevice) {}
    unsigned int m_sdlDevice; // 0 when offline
};

// How many times a real device has pulled the mix, in this process.
int GetFeedCount();

} // namespace audio

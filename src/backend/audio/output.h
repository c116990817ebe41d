// The output that plays a device's mix: an SDL audio device opened at 22050 Hz,
// 16-bit, stereo, whose thread pulls CDevice::Render. In offline mode (tests and
// benchmarks) no device is opened and the mix advances only when Render is called.
#pragma once

#include <memory>

namespace audio {

class CDevice;

// Chooses, before outputs are opened, whether they reach a real device (the default).
void SetOfflineMode(bool offline);
bool IsOfflineMode();

class COutput {
public:
    // Starts playing the device's mix; null when no audio device can be opened (a
    // warning on stderr, once per process). In offline mode it always succeeds and
    // opens nothing.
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

// The output that plays a device's mix: an SDL audio device, 16-bit stereo at the rate
// the device runs at (kDefaultMixRate when it may choose), whose thread pulls
// CDevice::Render, held to real time by a CMixPacer. In offline mode (tests and
// benchmarks) no device is opened, the mix runs at the rate the mode names and advances
// only when Render is called.
#pragma once

#include "backend/audio/device.h"

#include <cstdint>
#include <memory>

namespace audio {

// Holds the mix to real time. An output may pull the mix faster than it is heard (SDL's
// dummy driver on a machine without a sound card, a device that buffers far ahead), and
// every buffer's position would run ahead with it: a voice would end before its time.
// A pull may mix only the frames real time has made due since the last one (at the
// rate, or up to kPaceTolerance faster for a device whose own clock runs a little fast),
// plus a reserve for what a device buffers ahead; the rest of the pull is silence.
// Time not pulled (a paused output) is not saved up beyond the reserve. A device that
// pulls at its rate never meets the limit.
// The reserve is sized from what the device asks for: a burst of pulls that comes
// faster than real time and is then waited out (the device filling a buffer of many
// periods) shows what the device buffers, and the reserve grows to hold such a burst,
// up to kMostReserveSeconds. A device that pulls without ever waiting shows nothing
// and keeps the first reserve.
class CMixPacer {
public:
    static constexpr double kPaceTolerance = 0.01;
    static constexpr double kMostReserveSeconds = 1.0;

    // reserveFrames: what a device may pull ahead of real time before it has shown
    // what it buffers, a few of its pulls.
    CMixPacer(int rate, int reserveFrames);
    // How many of the frames a pull at time seconds (any steady clock) asks for may be
    // mixed.
    int Take(double seconds, int frames);
    // The frames a device may be ahead of real time now.
    double GetReserve() const { return m_reserve; }

private:
    // A pull at time seconds asking for frames: ends the burst under way when real time
    // has caught up with it, which then sizes the reserve.
    void FollowBursts(double seconds, int frames);

    double m_rate;
    double m_reserve;
    double m_due; // frames that may be mixed now
    double m_last = 0.0;
    bool m_started = false;
    double m_burstStart = 0.0;  // when the burst under way began
    double m_burstFrames = 0.0; // the frames asked in it
    double m_largestPull = 0.0;
};

// One pull of an output at time seconds: the device's mix for the frames the pacer
// allows, silence after them.
void RenderPaced(CDevice& device, CMixPacer& pacer, double seconds, int16_t* output, int frames);

// Chooses, before outputs are opened, whether they reach a real device (the default)
// or mix offline at mixRate.
void SetOfflineMode(bool offline, int mixRate = kDefaultMixRate);
bool IsOfflineMode();

struct COutputFeed;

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
    COutput(unsigned int sdlDevice, std::unique_ptr<COutputFeed> feed);
    unsigned int m_sdlDevice; // 0 when offline
    std::unique_ptr<COutputFeed> m_feed; // what the device's thread pulls from
};

// How many times a real device has pulled the mix, in this process.
int GetFeedCount();

} // namespace audio

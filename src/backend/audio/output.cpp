// SDL audio output for the software mixer. The device may choose its rate, so the mix
// runs at the device's own rate and SDL does no resampling of its own; the sample
// format and channel count stay fixed (SDL converts them if the hardware differs).
// Each pull is paced to the steady clock, so the mix never runs ahead of real time by
// more than a few pulls, whatever the driver does.
#include "backend/audio/output.h"

#include "backend/audio/device.h"
#include "base/warning.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace audio {

// Pulls a device may make ahead of real time before it has shown what it buffers:
// SDL's drivers fill one or two before playing starts.
constexpr int kReservePulls = 4;

struct COutputFeed {
    explicit COutputFeed(CDevice& mixer) : device(mixer), pacer(kDefaultMixRate, 0) {}
    CDevice& device;
    CMixPacer pacer; // set for the device's rate before its thread starts
};

namespace {

std::atomic<bool> g_offline{false};
std::atomic<int> g_offlineRate{kDefaultMixRate};
std::atomic<bool> g_warned{false};
std::atomic<int> g_feedCount{0};

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

CMixPacer::CMixPacer(int rate, int reserveFrames)
    : m_rate(rate), m_reserve(std::max(reserveFrames, 0)), m_due(m_reserve)
{
}

void CMixPacer::FollowBursts(double seconds, int frames)
{
    m_largestPull = std::max(m_largestPull, static_cast<double>(frames));
    // Real time has caught up with the burst: the device waited it out. What it asked
    // in it (and a pull of slack for the jitter of the next) may be ahead from now on.
    if (m_started && (seconds - m_burstStart) * m_rate * (1.0 + kPaceTolerance) >= m_burstFrames) {
        const double reserve = std::min(m_burstFrames + m_largestPull, kMostReserveSeconds * m_rate);
        if (reserve > m_reserve) {
            m_due += reserve - m_reserve;
            m_reserve = reserve;
        }
        m_burstFrames = 0.0;
    }
    if (m_burstFrames == 0.0)
        m_burstStart = seconds;
    m_burstFrames += frames;
}

int CMixPacer::Take(double seconds, int frames)
{
    if (m_started && seconds > m_last)
        m_due = std::min(m_reserve, m_due + (seconds - m_last) * m_rate * (1.0 + kPaceTolerance));
    FollowBursts(seconds, std::max(frames, 0));
    if (!m_started || seconds > m_last)
        m_last = seconds;
    m_started = true;
    const int taken = std::clamp(static_cast<int>(std::floor(m_due)), 0, std::max(frames, 0));
    m_due -= taken;
    return taken;
}

void RenderPaced(CDevice& device, CMixPacer& pacer, double seconds, int16_t* output, int frames)
{
    const int mixed = pacer.Take(seconds, frames);
    device.Render(output, mixed);
    std::memset(output + static_cast<size_t>(mixed) * kMixChannels, 0,
                static_cast<size_t>(frames - mixed) * kMixChannels * sizeof(int16_t));
}

namespace {

void FeedDevice(void* userdata, Uint8* stream, int length)
{
    ++g_feedCount;
    auto* feed = static_cast<COutputFeed*>(userdata);
    RenderPaced(feed->device, feed->pacer, SteadySeconds(), reinterpret_cast<int16_t*>(stream),
                length / (kMixChannels * 2));
}

void WarnNoSound(const char* reason)
{
    if (!g_warned.exchange(true))
        Warn(WarnArea::kAudio, "no audio device (%s); the game runs without sound", reason);
}

} // namespace

void SetOfflineMode(bool offline, int mixRate)
{
    g_offline = offline;
    g_offlineRate = mixRate;
}

bool IsOfflineMode()
{
    return g_offline;
}

std::unique_ptr<COutput> COutput::Open(CDevice& device)
{
    if (g_offline) {
        device.SetMixRate(g_offlineRate);
        return std::unique_ptr<COutput>(new COutput(0, nullptr));
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        WarnNoSound(SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kDefaultMixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kMixChannels;
    wanted.samples = 2048; // about 43 ms
    auto feed = std::make_unique<COutputFeed>(device);
    wanted.callback = FeedDevice;
    wanted.userdata = feed.get();
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        WarnNoSound(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The callback has not run yet: the device starts paused.
    device.SetMixRate(obtained.freq);
    feed->pacer = CMixPacer(obtained.freq, kReservePulls * std::max<int>(obtained.samples, 1));
    SDL_PauseAudioDevice(id, 0);
    return std::unique_ptr<COutput>(new COutput(id, std::move(feed)));
}

COutput::COutput(unsigned int sdlDevice, std::unique_ptr<COutputFeed> feed)
    : m_sdlDevice(sdlDevice), m_feed(std::move(feed))
{
}

void COutput::SetPaused(bool paused)
{
    if (m_sdlDevice != 0)
        SDL_PauseAudioDevice(m_sdlDevice, paused ? 1 : 0);
}

int GetFeedCount()
{
    return g_feedCount;
}

COutput::~COutput()
{
    if (m_sdlDevice == 0)
        return;
    SDL_CloseAudioDevice(m_sdlDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace audio

// SDL audio output for the software mixer. The device may choose its rate, so the mix
// runs at the device's own rate and SDL does no resampling of its own; the sample
// format and channel count stay fixed (SDL converts them if the hardware differs).
#include "backend/audio/output.h"

#include "backend/audio/device.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace audio {

namespace {

std::atomic<bool> g_offline{false};
std::atomic<int> g_offlineRate{kDefaultMixRate};
std::atomic<bool> g_warned{false};
std::atomic<int> g_feedCount{0};

void FeedDevice(void* userdata, Uint8* stream, int length)
{
    ++g_feedCount;
    auto* device = static_cast<CDevice*>(userdata);
    device->Render(reinterpret_cast<int16_t*>(stream), length / (kMixChannels * 2));
}

void WarnNoSound(const char* reason)
{
    if (!g_warned.exchange(true))
        std::fprintf(stderr, "warning: no audio device (%s); the game runs without sound\n", reason);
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
        return std::unique_ptr<COutput>(new COutput(0));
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
    wanted.callback = FeedDevice;
    wanted.userdata = &device;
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
    SDL_PauseAudioDevice(id, 0);
    return std::unique_ptr<COutput>(new COutput(id));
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

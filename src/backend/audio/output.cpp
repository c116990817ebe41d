// SDL audio output for the software mixer. SDL converts our fixed 22050 Hz 16-bit
// stereo stream to whatever the hardware wants, so the format is never renegotiated.
#include "backend/audio/output.h"

#include "backend/audio/device.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace audio {

namespace {

std::atomic<bool> g_offline{false};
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

void SetOfflineMode(bool offline)
{
    g_offline = offline;
}

bool IsOfflineMode()
{
    return g_offline;
}

std::unique_ptr<COutput> COutput::Open(CDevice& device)
{
    if (g_offline)
        return std::unique_ptr<COutput>(new COutput(0));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        WarnNoSound(SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kMixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kMixChannels;
    wanted.samples = 1024;
    wanted.callback = FeedDevice;
    wanted.userdata = &device;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
        WarnNoSound(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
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

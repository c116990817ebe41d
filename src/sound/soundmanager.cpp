#include "sound/soundmanager.h"

CSoundManager* g_SoundManager = nullptr;

CSoundManager::CSoundManager()
{
    g_SoundManager = this;
}

CSoundManager::~CSoundManager()
{
    if (g_SoundManager == this)
        g_SoundManager = nullptr;
}

bool CSoundManager::Init()
{
    return true;
}

void CSoundManager::Update()
{
}

void CSoundManager::PauseAll()
{
}

void CSoundManager::ResumeAll()
{
}

void CSoundManager::SetGroupVolume(int group, float volume)
{
}

void CSoundManager::AddToPlaylist(int group, const char* path)
{
}

bool CSoundManager::Play(const char* path, int group, bool streamed, bool looping, bool forceNew)
{
    return false;
}

void CSoundManager::StopByName(const char* text)
{
}

bool CSoundManager::IsPlaying(const char* path) const
{
    return false;
}

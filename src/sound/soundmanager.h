// The one owner of every sound: five groups with volumes and limits, and the
// music playlist. (Not built yet: the calls other parts make only.)
#pragma once

class CSoundManager {
public:
    CSoundManager();
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    bool Init();
    void Update();
    void PauseAll();
    void ResumeAll();
    void SetGroupVolume(int group, float volume);
    void AddToPlaylist(int group, const char* path);
    bool Play(const char* path, int group, bool streamed, bool looping, bool forceNew);
    void StopByName(const char* text);
    bool IsPlaying(const char* path) const;
};

extern CSoundManager* g_SoundManager;

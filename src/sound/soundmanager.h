// The one owner of every sound. Sounds are named by their paths and played in five
// groups, each with a volume factor and a limit of live sounds:
//   0 effects, voices, interface, puzzle and object sounds (the end of one of them that
//     plays once is reported as "sound" to the event loop, from that sound, so that a
//     "sound" command waits for its own sound only)
//   1 music: the random playlist, and script sounds given "music"
//   2 movie soundtracks
//   3 nothing
//   4 ambient loops, and script sounds given "ambient"
// Every call does nothing (a query answers false) until Init has succeeded; with no
// audio device the game runs silent.
#pragma once

#include "backend/audio/device.h"
#include "backend/audio/output.h"

#include <vorbis/vorbisfile.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

class CSound;

constexpr int kSoundGroupCount = 5;
constexpr int kDefaultGroupLimit = 10;

class CSoundManager {
public:
    // Becomes g_SoundManager; stores the archive callbacks. Init starts the device.
    CSoundManager();
    // Shutdown.
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Starts the device and the output (16-bit stereo at the output's rate), and resets the five
    // groups (volume 1, limit 10, no playlist). True when sound is on (IsInitialized).
    bool Init();
    bool IsInitialized() const { return m_initialized; }

    // Unless forceNew, a paused sound of that path in the group is resumed. Otherwise a
    // new sound is loaded (whole from the archives, or streamed from a loose file) and
    // started at the group's volume. False when the group is out of range or full (paused
    // and finished-but-not-yet-removed sounds count) or the file cannot be played. The
    // sound resumed or started goes to played, when given: its reports name it.
    bool Play(const char* path, int group, bool streamed, bool looping, bool forceNew,
              const CSound** played = nullptr);
    // Stops and deletes the first sound (in start order) whose path contains the text,
    // without regard to case. No "sound" report is counted, but a command waiting for
    // that very sound is told that it is gone.
    void StopByName(const char* text);
    // Pauses every sound whose path equals the path (without regard to case).
    void PauseByName(const char* path);
    // Restarts the first sound whose path equals the path.
    void RestartByName(const char* path);
    // True when a sound of that path plays (a paused one does not).
    bool IsPlaying(const char* path) const;

    // Window deactivation and activation: pause every sound / play every sound that
    // has not ended (a paused one, also one paused by name).
    void PauseAll();
    void ResumeAll();
    void RestartAll();
    void PauseGroup(int group);
    void ResumeGroup(int group);
    void RestartGroup(int group);
    // Deletes every sound of the group that is not playing (telling a command waiting for
    // one of them, as StopByName does).
    void PurgeGroup(int group);
    // The same, except the sounds whose path equals one of keep (without regard to case).
    void PurgeGroupExcept(int group, const std::vector<std::string>& keep);

    // Stores the group's volume factor and applies it to its sounds; group 0 also sets
    // groups 2, 3 and 4 (the options' sound volume), group 1 is the music volume.
    void SetGroupVolume(int group, float volume);
    void SetMasterVolume(float volume);
    void SetGroupLimit(int group, int limit);

    // The group's playlist: tracks are loose files, played streamed, one after another
    // in random order while the playlist runs.
    void AddToPlaylist(int group, const char* path);
    void StartPlaylist(int group);
    void StopPlaylist(int group);

    // Once per frame: refills streamed sounds, restarts finished loops, deletes other
    // finished sounds (reporting "sound" for group 0) and advances the playlists. Safe
    // to call at any time, also while everything is paused.
    void Update();
    // Deletes every sound and playlist and releases the device.
    void Shutdown();

    const ov_callbacks& GetArchiveCallbacks() const { return m_archiveCallbacks; }
    // The device new sound buffers are created on (null when not initialised). Offline
    // (audio::SetOfflineMode) nothing else mixes it: tests and benchmarks call Render.
    audio::CDevice* GetDevice() const { return m_device.get(); }

    // How many "sound" reports of natural ends the manager has sent.
    int GetSoundReportCount() const { return m_soundReports; }
    // Sounds of a group, including paused and finished ones not yet removed.
    int GetGroupCount(int group) const { return ValidGroup(group) ? int(m_groups[group].sounds.size()) : 0; }
    float GetGroupVolume(int group) const { return ValidGroup(group) ? m_groups[group].volume : 0.0f; }
    // The track the playlist last chose, or empty.
    const std::string& GetCurrentTrack(int group) const { return m_groups[ValidGroup(group) ? group : 0].currentTrack; }
    // The first sound whose path equals the path, or null.
    CSound* FindSound(const char* path) const;
    // A sound file that cannot be played: one warning on stderr naming it and why, the
    // first time that path (in any letter case) fails.
    void TellUnplayable(const std::string& path, const std::string& why);
    // Whether a file has been told as unplayable, so callers need not tell it again.
    bool IsToldUnplayable(const std::string& path) const;
    // A sound that plays but not as its file says (cut short, damaged, changing its
    // format): one warning on stderr, "sound "path" what", the first time that path
    // (in any letter case) meets that.
    void TellOnce(const std::string& path, const std::string& what);

private:
    struct SoundGroup {
        std::vector<CSound*> sounds; // not owned; into m_sounds
        float volume = 1.0f;
        int limit = kDefaultGroupLimit;
        std::vector<std::string> playlist;
        std::string currentTrack; // empty: none
        bool playlistRunning = false;
    };

    static bool ValidGroup(int group) { return group >= 0 && group < kSoundGroupCount; }
    void ApplyGroupVolume(int group);
    void PlayRandomTrack(int group);
    bool IsTrackGoing(const std::string& path) const;
    // Takes the sound out of the lists and hands it over; its slot in m_sounds becomes
    // empty until the next compaction, so a pass over the list stays valid.
    std::unique_ptr<CSound> Detach(size_t index);
    void Compact();
    // A group-0 sound that plays once has ended (natural) or was deleted before its end:
    // the event loop hears "sound" from it. Other sounds are never waited for.
    void ReportSoundEnd(const CSound* sound, bool natural);

    std::vector<std::unique_ptr<CSound>> m_sounds; // in start order; empty slots while a pass runs
    SoundGroup m_groups[kSoundGroupCount];
    float m_masterVolume = 1.0f;
    bool m_initialized = false;
    bool m_updating = false;
    ov_callbacks m_archiveCallbacks{};
    std::unique_ptr<audio::CDevice> m_device;
    std::unique_ptr<audio::COutput> m_primary;
    int m_soundReports = 0;
    std::set<std::string> m_toldUnplayable; // lower-cased paths
    std::set<std::string> m_told;           // lower-cased paths, a new line, what was told
};

extern CSoundManager* g_SoundManager;

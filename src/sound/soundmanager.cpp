// Sound groups, name lookups, the per-frame step and the music playlists.
//
// The list of all sounds may change while a pass over it runs: the "sound" report can
// start the next script command, which may play or stop sounds. A removed sound leaves
// an empty slot that is compacted once no pass runs, and the pass goes by index.
#include "sound/soundmanager.h"

#include "base/eventlistener.h"
#include "base/warning.h"
#include "files/helpers.h"
#include "files/random.h"
#include "sound/sound.h"

#include <algorithm>
#include <cstdio>

// Keeps the live sounds in one owning list, with a bare pointer to each in the list of its group:
// name lookups search the first, while limits and volumes work on the second. Init has to open the
// output before sounds can be played. Play then loads a sound, or resumes a paused one, and Update
// steps the sounds once per call, detaches those that have ended, reports them and keeps running
// playlists supplied with tracks. A sound plays at its group's volume times the master volume.
CSoundManager* g_SoundManager = nullptr;

CSoundManager::CSoundManager()
{
    m_archiveCallbacks.read_func = OggArchiveRead;
    m_archiveCallbacks.seek_func = OggArchiveSeek;
    m_archiveCallbacks.close_func = OggArchiveClose;
    m_archiveCallbacks.tell_func = OggArchiveTell;
}

CSoundManager::~CSoundManager()
{
    Shutdown();
    if (g_SoundManager == this)
        g_SoundManager = nullptr;
}

// A second call changes nothing. When the output cannot be opened the device is given back, so a
// later call starts afresh. Success puts the groups back to their defaults, which drops volumes,
// limits and playlists set earlier.
bool CSoundManager::Init()
{
    if (m_initialized)
        return true;
    // Our output needs no window, so there is no cooperative level to set.
    m_device = std::make_unique<audio::CDevice>();
    m_primary = audio::COutput::Open(*m_device);
    if (!m_primary) {
        m_device.reset();
        return false;
    }
    m_initialized = true;
    for (SoundGroup& group : m_groups)
        group = SoundGroup();
    return true;
}

// Unless forceNew is set, a paused sound of the same path in this group is resumed instead of
// loaded; streamed, looping and the group's limit then play no part. The caller's pointer is
// written only on success and is borrowed, as the manager keeps ownership.
bool CSoundManager::Play(const char* path, int group, bool streamed, bool looping, bool forceNew,
                         const CSound** played)
{
    if (!m_initialized || !ValidGroup(group) || !path)
        return false;
    SoundGroup& table = m_groups[group];
    const float volume = table.volume * m_masterVolume;
    if (!forceNew) {
        for (CSound* sound : table.sounds) {
            if (sound->IsPaused() && EqualsNoCase(sound->GetName(), path)) {
                sound->Play();
                sound->SetVolume(volume);
                if (played)
                    *played = sound;
                return true;
            }
        }
    }
    // Paused sounds, and ended ones that Update has not yet removed, still take up a place. With a
    // limit of 2 and two sounds listed, a third is refused; a limit of 0 refuses every new sound.
    if (static_cast<int>(table.sounds.size()) >= table.limit)
        return false;
    auto sound = std::make_unique<CSound>();
    if (!sound->Load(path, streamed, looping))
        return false;
    sound->SetGroup(group);
    // The volume goes on before the start so that no block is mixed at full volume.
    sound->SetVolume(volume);
    sound->Play();
    if (played)
        *played = sound.get();
    // The bare pointer has to be taken before the move below, which leaves the local owner null.
    table.sounds.push_back(sound.get());
    m_sounds.push_back(std::move(sound));
    return true;
}

// The index must name a filled slot. The group's list is shortened at once, while the slot in
// m_sounds stays null until Compact, so callers follow up with it. The caller now owns the sound
// and keeps it alive through the end report.
std::unique_ptr<CSound> CSoundManager::Detach(size_t index)
{
    std::unique_ptr<CSound> sound = std::move(m_sounds[index]);
    std::vector<CSound*>& list = m_groups[sound->GetGroup()].sounds;
    list.erase(std::remove(list.begin(), list.end(), sound.get()), list.end());
    return sound;
}

void CSoundManager::Compact()
{
    // Shifting the slots during Update's pass would move unvisited sounds below its index and skip
    // them; Update compacts by itself afterwards.
    if (m_updating)
        return;
    m_sounds.erase(std::remove(m_sounds.begin(), m_sounds.end(), nullptr), m_sounds.end());
}

// Part of a name is enough here, unlike the other lookups, and only the first match in the list is
// stopped. The text "theme" would stop "music/theme1.ogg" even if a later sound matched it better.
void CSoundManager::StopByName(const char* text)
{
    if (!m_initialized || !text)
        return;
    std::unique_ptr<CSound> stopped;
    for (size_t i = 0; i < m_sounds.size(); ++i) {
        if (m_sounds[i] && ContainsNoCase(m_sounds[i]->GetName().c_str(), text)) {
            stopped = Detach(i);
            stopped->Stop();
            break;
        }
    }
    Compact();
    // After the lists are whole again: the answer may start or stop sounds.
    if (stopped)
        ReportSoundEnd(stopped.get(), false);
}

void CSoundManager::PauseByName(const char* path)
{
    if (!m_initialized || !path)
        return;
    for (auto& sound : m_sounds) {
        if (sound && EqualsNoCase(sound->GetName(), path))
            sound->Pause();
    }
}

void CSoundManager::RestartByName(const char* path)
{
    if (!m_initialized || !path)
        return;
    for (auto& sound : m_sounds) {
        if (sound && EqualsNoCase(sound->GetName(), path)) {
            sound->Restart();
            return;
        }
    }
}

bool CSoundManager::IsPlaying(const char* path) const
{
    if (!m_initialized || !path)
        return false;
    for (const auto& sound : m_sounds) {
        if (sound && sound->IsPlaying() && EqualsNoCase(sound->GetName(), path))
            return true;
    }
    return false;
}

void CSoundManager::PauseAll()
{
    if (!m_initialized)
        return;
    for (auto& sound : m_sounds) {
        if (sound)
            sound->Pause();
    }
    if (m_primary)
        m_primary->SetPaused(true);
}

// Who paused a sound is not recorded, so those paused singly or by group start again here too.
void CSoundManager::ResumeAll()
{
    if (!m_initialized)
        return;
    if (m_primary)
        m_primary->SetPaused(false);
    // A sound that had ended before the pause stays over.
    for (auto& sound : m_sounds) {
        if (sound && !sound->IsFinished())
            sound->Play();
    }
}

void CSoundManager::RestartAll()
{
    if (!m_initialized)
        return;
    for (auto& sound : m_sounds) {
        if (sound)
            sound->Restart();
    }
}

void CSoundManager::PauseGroup(int group)
{
    if (!m_initialized || !ValidGroup(group))
        return;
    for (CSound* sound : m_groups[group].sounds)
        sound->Pause();
}

void CSoundManager::ResumeGroup(int group)
{
    if (!m_initialized || !ValidGroup(group))
        return;
    for (CSound* sound : m_groups[group].sounds) {
        if (!sound->IsFinished())
            sound->Play();
    }
}

void CSoundManager::RestartGroup(int group)
{
    if (!m_initialized || !ValidGroup(group))
        return;
    for (CSound* sound : m_groups[group].sounds)
        sound->Restart();
}

void CSoundManager::PurgeGroup(int group)
{
    PurgeGroupExcept(group, {});
}

// Paused sounds count as not playing and are purged too, unless their path is in keep. Detaching
// finishes before the first report, since a report may change m_sounds; the local list keeps the
// purged sounds alive until then.
void CSoundManager::PurgeGroupExcept(int group, const std::vector<std::string>& keep)
{
    if (!m_initialized || !ValidGroup(group))
        return;
    const auto kept = [&keep](const CSound& sound) {
        return std::any_of(keep.begin(), keep.end(),
                           [&sound](const std::string& path) { return EqualsNoCase(sound.GetName(), path); });
    };
    std::vector<std::unique_ptr<CSound>> purged;
    for (size_t i = 0; i < m_sounds.size(); ++i) {
        if (m_sounds[i] && m_sounds[i]->GetGroup() == group && !m_sounds[i]->IsPlaying() && !kept(*m_sounds[i]))
            purged.push_back(Detach(i));
    }
    Compact();
    for (const std::unique_ptr<CSound>& sound : purged)
        ReportSoundEnd(sound.get(), false);
}

// The group must already be checked by the caller. A group at 0.5 under a master of 0.8 plays at
// 0.4. The group volume itself is not clamped; CSound::SetVolume clamps the product.
void CSoundManager::ApplyGroupVolume(int group)
{
    const float volume = m_groups[group].volume * m_masterVolume;
    for (CSound* sound : m_groups[group].sounds)
        sound->SetVolume(volume);
}

void CSoundManager::SetGroupVolume(int group, float volume)
{
    if (!m_initialized || !ValidGroup(group))
        return;
    // Group 0 passes its volume on to groups 2 and up and overwrites what they had; group 1 alone
    // keeps its own.
    if (group == 0) {
        for (int other = 2; other < kSoundGroupCount; ++other) {
            m_groups[other].volume = volume;
            ApplyGroupVolume(other);
        }
    }
    m_groups[group].volume = volume;
    ApplyGroupVolume(group);
}

void CSoundManager::SetMasterVolume(float volume)
{
    if (!m_initialized)
        return;
    m_masterVolume = std::clamp(volume, 0.0f, 1.0f);
    for (int group = 0; group < kSoundGroupCount; ++group)
        ApplyGroupVolume(group);
}

void CSoundManager::SetGroupLimit(int group, int limit)
{
    if (!m_initialized || !ValidGroup(group))
        return;
    // A negative limit becomes 0. Lowering the limit stops nothing that is already listed; it only
    // holds back new sounds.
    m_groups[group].limit = std::max(limit, 0);
}

void CSoundManager::AddToPlaylist(int group, const char* path)
{
    if (!m_initialized || !ValidGroup(group) || !path)
        return;
    m_groups[group].playlist.emplace_back(path);
}

// The group must be valid. The track is forced new, so a paused copy is not resumed, and does not
// loop, so that it ends and Update can pick the next.
void CSoundManager::PlayRandomTrack(int group)
{
    SoundGroup& table = m_groups[group];
    if (table.playlist.empty())
        return;
    // A draw of 7 with three tracks gives index 1. The same track may come up twice running, and a
    // path added twice is picked more often.
    const size_t index = static_cast<size_t>(GameRandom()) % table.playlist.size();
    // Set whether or not Play succeeds: a track that could not start is not going, so the next
    // Update picks again.
    table.currentTrack = table.playlist[index];
    Play(table.currentTrack.c_str(), group, true, false, true);
}

// Tracks should be added first. With an empty playlist and no earlier track, currentTrack stays
// empty and Update passes the group over.
void CSoundManager::StartPlaylist(int group)
{
    if (!m_initialized || !ValidGroup(group) || m_groups[group].playlistRunning)
        return;
    m_groups[group].playlistRunning = true;
    (void)GameRandom();
    PlayRandomTrack(group);
}

void CSoundManager::StopPlaylist(int group)
{
    if (!m_initialized || !ValidGroup(group))
        return;
    // Cleared before the stop, because the end report may run other code and Update must not start
    // a new track meanwhile. The playlist itself is kept for another start.
    m_groups[group].playlistRunning = false;
    if (!m_groups[group].currentTrack.empty())
        StopByName(m_groups[group].currentTrack.c_str());
}

bool CSoundManager::IsTrackGoing(const std::string& path) const
{
    // A paused track is still going: an update while everything is paused (the window
    // being dragged in the background) must not start a second one.
    for (const auto& sound : m_sounds) {
        if (sound && (sound->IsPlaying() || sound->IsPaused()) && EqualsNoCase(sound->GetName(), path))
            return true;
    }
    return false;
}

// Only sounds of group 0 that do not loop are reported. Natural ends alone are counted; stopped
// and purged sounds reach the listener uncounted.
void CSoundManager::ReportSoundEnd(const CSound* sound, bool natural)
{
    if (sound->GetGroup() != 0 || sound->IsLooping())
        return;
    if (natural)
        ++m_soundReports;
    if (CEventListener* listener = GameEventListener())
        listener->CompleteEventFrom(sound, "sound");
}

void CSoundManager::Update()
{
    // A report sent from the pass below can lead back here; the flag turns such a nested call
    // away.
    if (!m_initialized || m_updating)
        return;
    m_updating = true;
    // The size is read anew on each turn, so a sound started by a report is stepped in this same
    // pass.
    for (size_t i = 0; i < m_sounds.size(); ++i) {
        CSound* sound = m_sounds[i].get();
        if (!sound || sound->Update())
            continue;
        // A looping sound that has ended is started over. Play is still needed, as Restart only
        // rewinds a whole sound. If the restart fails, the sound is removed below without a
        // report.
        if (sound->IsLooping() && sound->Restart()) {
            sound->Play();
            continue;
        }
        // Out of the lists before the report, which may start or stop other sounds.
        std::unique_ptr<CSound> finished = Detach(i);
        ReportSoundEnd(finished.get(), true);
    }
    // Compact does nothing while the flag is set, so it must be cleared first.
    m_updating = false;
    Compact();

    for (int group = 0; group < kSoundGroupCount; ++group) {
        const SoundGroup& table = m_groups[group];
        if (table.playlistRunning && !table.currentTrack.empty() && !IsTrackGoing(table.currentTrack))
            PlayRandomTrack(group);
    }
}

void CSoundManager::Shutdown()
{
    m_updating = false;
    // The sounds go before the output and the device they play through. No ends are reported. The
    // master volume and the record of warnings already given outlast a shutdown.
    m_sounds.clear();
    for (SoundGroup& group : m_groups)
        group = SoundGroup();
    m_primary.reset();
    m_device.reset();
    m_initialized = false;
}

// The pointer is borrowed and lasts only until the sound is removed. The path is passed on
// unchecked.
CSound* CSoundManager::FindSound(const char* path) const
{
    for (const auto& sound : m_sounds) {
        if (sound && EqualsNoCase(sound->GetName(), path))
            return sound.get();
    }
    return nullptr;
}

// Lower case makes "Music/A.ogg" and "music/a.ogg" one entry, in line with the lookups that ignore
// case.
static std::string UnplayableKey(const std::string& path)
{
    std::string key = path;
    for (char& c : key)
        c = LowerAscii(c);
    return key;
}

bool CSoundManager::IsToldUnplayable(const std::string& path) const
{
    return m_toldUnplayable.count(UnplayableKey(path)) != 0;
}

void CSoundManager::TellUnplayable(const std::string& path, const std::string& why)
{
    // The insertion succeeds only the first time, so a path is told once, with its first reason; a
    // later, different reason stays silent.
    if (m_toldUnplayable.insert(UnplayableKey(path)).second)
        Warn(WarnArea::kSound, "sound \"%s\" %s; not played", path.c_str(), why.c_str());
}

void CSoundManager::TellOnce(const std::string& path, const std::string& what)
{
    // Here the message is part of the key, so one path can be told several different things, each
    // once. The newline keeps path and message apart.
    if (m_told.insert(UnplayableKey(path) + "\n" + what).second)
        Warn(WarnArea::kSound, "sound \"%s\" %s", path.c_str(), what.c_str());
}

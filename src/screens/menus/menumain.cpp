// The main menu screen (see menumain.h). The profile check leaves the save folder
// tidy for the profile screen, which lists slots 0 upwards and stops at the first
// free one.
#include "screens/menus/menumain.h"

#include <cstdio>

#include "files/helpers.h"
#include "scene/scene.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/interface.h"

namespace {

constexpr int kMusicGroup = 1;
constexpr int kWelcomeFont = 3;
constexpr Rect kWelcomeBox = {20, 748, 1024, 768};
constexpr uint32_t kWelcomeColour = 0xCEFFFFFF;
// What "New game" does for a player who has not played yet, and once the question
// has been answered for one who has.
constexpr const char* kNewGameScript = "node set 0, node";

void Queue(const char* script)
{
    if (g_EventLoop)
        g_EventLoop->AddEvents(script, nullptr);
}

} // namespace

CMenuMain::CMenuMain()
{
    if (g_SoundManager)
        g_SoundManager->StartPlaylist(kMusicGroup);
}

void CMenuMain::OnAction(const char* word, const char*)
{
    if (!word)
        return;
    if (EqualsNoCase(word, "profiles"))
        CheckProfiles();
    else if (EqualsNoCase(word, "confirmdel"))
        Queue(kNewGameScript);
}

void CMenuMain::CheckProfiles()
{
    const bool soundOff = !g_SoundManager || !g_SoundManager->IsInitialized();
    bool noProfile = false;
    bool damaged = false;
    if (g_GameState) {
        OptionsBlock& options = g_GameState->options;
        const int remembered = options.currentProfile < kProfileSlots ? options.currentProfile : 0;
        int chosen = remembered;

        int result[kProfileSlots];
        int loaded = 0;
        for (int slot = 0; slot < kProfileSlots; ++slot) {
            options.currentProfile = static_cast<uint8_t>(slot);
            result[slot] = g_GameState->LoadProfile();
            // A record without a name is a free slot; counted as a player it would be
            // played and never saved, and hide the players above it from the list.
            if (result[slot] == kLoadOk && g_GameState->GetRecord(slot).name[0] == '\0') {
                std::fprintf(stderr, "warning: profile slot %d holds no name; it is taken as a free slot\n", slot);
                result[slot] = kLoadNoFile;
            }
            if (result[slot] == kLoadOk)
                ++loaded;
            // A damaged profile goes aside whole and its slot is free from now on.
            if (result[slot] == kLoadInvalid) {
                damaged = true;
                result[slot] = kLoadNoFile;
                g_GameState->SetProfileAside();
            }
        }
        // Each free slot takes the first profile above it, until none is left above.
        for (int free = 0; free < kProfileSlots; ++free) {
            if (result[free] == kLoadOk)
                continue;
            int above = free + 1;
            while (above < kProfileSlots && result[above] != kLoadOk)
                ++above;
            if (above == kProfileSlots)
                break;
            g_GameState->MoveProfile(static_cast<int16_t>(above), static_cast<int16_t>(free));
            result[free] = kLoadOk;
            result[above] = kLoadNoFile;
            if (above == chosen)
                chosen = free;
        }
        if (loaded > 0 && result[chosen] != kLoadOk) {
            for (int slot = 0; slot < kProfileSlots; ++slot) {
                if (result[slot] == kLoadOk) {
                    chosen = slot;
                    break;
                }
            }
        } else if (loaded == 0 && chosen > 0) {
            chosen = 0;
        }
        options.currentProfile = static_cast<uint8_t>(chosen);
        if (chosen != remembered)
            g_GameState->SaveOptions();
        g_GameState->LoadProfile();
        noProfile = loaded == 0;
    }
    if (soundOff)
        Queue("scene open ui_ok nosound");
    if (noProfile)
        Queue("scene open ui_name first");
    if (damaged)
        Queue("scene open ui_ok corrupt2");
}

std::string CMenuMain::WelcomeLine(const std::string& name, bool newPlayer)
{
    std::string text;
    if (g_Interface && !(newPlayer && g_Interface->GetInterfaceText("welcomenew", &text)))
        g_Interface->GetInterfaceText("welcome", &text);
    // The text is data: its "%s" takes the name, and nothing in it is read as a format.
    return FormatDataText(text, name, kWelcomeLimit);
}

void CMenuMain::DrawOver()
{
    if (!g_GameState || !scene)
        return;
    const std::string name = g_GameState->GetProfileName();
    if (name.empty())
        return;
    // Node 0: the player has been named but has not started a game.
    const std::string line = WelcomeLine(name, g_GameState->GetNode() == 0);
    if (!line.empty())
        scene->texts.AddText(kWelcomeFont, kWelcomeBox, kWelcomeColour, line, scene->GetAlpha(), kTextCentre);
}

// The main menu screen (see menumain.h). The profile check is the game state's scan of
// the save folder; the menu queues the messages its result calls for.
#include "screens/menus/menumain.h"

#include "files/helpers.h"
#include "scene/scene.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/interface.h"

namespace {

constexpr int kMusicGroup = 1;
constexpr int kWelcomeFont = 3;
// Centred across the whole screen, and high enough that the line's descenders and
// shadow stay on it (a box from x 20 put the line 10 pixels right of the middle, and
// one from y 748 cut its lowest pixels off).
constexpr Rect kWelcomeBox = {0, 740, 1024, 768};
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
    const ProfileScan scan = g_GameState ? g_GameState->ScanProfiles() : ProfileScan();
    if (soundOff)
        Queue("scene open ui_ok nosound");
    if (scan.noPlayer)
        Queue("scene open ui_name first");
    // A file that stayed in its slot was not set aside, whatever else was.
    if (scan.kept)
        Queue("scene open ui_ok corrupt3");
    else if (scan.damaged)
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

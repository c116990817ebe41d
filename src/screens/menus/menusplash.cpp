// The splash screen (see menusplash.h). The logos change while the screen is black:
// the timer queues "fade out, action splash, fade in", and "action splash" swaps the
// picture. The timer runs on while those scripts play, so each logo stands five
// seconds from the moment the previous script was queued.
#include "screens/menus/menusplash.h"

#include "files/helpers.h"
#include "objects/objsprite.h"
#include "scene/scene.h"
#include "script/eventloop.h"
#include "ui/interface.h"

namespace {

constexpr const char* kNextLogoScript = "fade out, action splash, fade in";
constexpr const char* kToMainMenuScript = "fade out, scene change menu_main, fade in, action profiles";

CGameObject* FindLogo(CScene* scene)
{
    return scene ? scene->FindObject("logo", 0, 0) : nullptr;
}

} // namespace

std::string CMenuSplash::LogoPath(int number)
{
    return "logo" + std::to_string(number) + ".jpg";
}

void CMenuSplash::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    logoNumber = 1;
    logoTimer = 0.0f;
    if (CGameObject* logo = FindLogo(scene))
        logo->m_position.x = logo->m_position.y = 0.0f;
}

void CMenuSplash::Update(float dt)
{
    logoTimer += dt;
    if (logoTimer < kLogoSeconds)
        return;
    logoTimer = 0.0f;
    ++logoNumber;
    if (!g_EventLoop)
        return;
    g_EventLoop->AddEvents(FileExists(LogoPath(logoNumber).c_str()) ? kNextLogoScript : kToMainMenuScript,
                           nullptr);
}

void CMenuSplash::SkipLogo()
{
    if (!g_Interface || g_Interface->IsScreenFadeIdle())
        logoTimer = kLogoSeconds;
}

void CMenuSplash::OnMouseDown(int16_t, int16_t)
{
    SkipLogo();
}

void CMenuSplash::OnChar(int)
{
    SkipLogo();
}

void CMenuSplash::OnAction(const char* word, const char*)
{
    if (!word || !EqualsNoCase(word, "splash"))
        return;
    CGameObject* logo = FindLogo(scene);
    if (!logo)
        return;
    if (CObjSprite* picture = dynamic_cast<CObjSprite*>(logo))
        picture->FreeImage();
    logo->Load(LogoPath(logoNumber).c_str());
    logo->m_position.x = logo->m_position.y = 0.0f;
}

int CMenuSplash::ReturnMinusOne()
{
    return -1;
}

// The name screen (see uiname.h). The name is kept as typed, 8-bit text like every
// stored text, and only characters the profile can hold and the box can show are
// taken; a blank it ends in is dropped when it is confirmed, so that "Bob " is Bob.
#include "screens/dialogs/uiname.h"

#include "files/helpers.h"
#include "objects/objsprite.h"
#include "scene/scene.h"
#include "screens/dialogs/dialogsupport.h"
#include "script/eventloop.h"
#include "state/gamestate.h"
#include "ui/interface.h"
#include "ui/textmanager.h"

namespace {

constexpr const char* kCaretPicture = "scenes\\ui\\art\\caret.png";
constexpr int kNameFont = 4;
constexpr uint32_t kNameColour = 0xCEFFFFFF;
constexpr int kEscape = 27;
constexpr int kEnter = 13;
constexpr int kBackspace = 8;

bool InRange(int character, char first, char last)
{
    return character >= first && character <= last;
}

} // namespace

CUiName::CUiName() = default;

CUiName::~CUiName() = default;

void CUiName::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    // Without a usable box no character would fit, and a first player could never
    // be named: the dialogs' centred box stands in, with a warning.
    textBox = FindDialogBox(scene, "name_back");
    caret = std::make_unique<CObjSprite>();
    caret->Load(kCaretPicture);
    // The scene refreshed its buttons before this screen existed to answer for them.
    if (scene)
        scene->RefreshObjects();
}

bool CUiName::IsFirst() const
{
    return scene && EqualsNoCase(scene->openParam, "first");
}

bool CUiName::IsAllowedChar(int character) const
{
    if (InRange(character, 'a', 'z') || InRange(character, 'A', 'Z') || InRange(character, '0', '9'))
        return true;
    // No leading blank and no two in a row; a name may end in one.
    return character == ' ' && !nameText.empty() && nameText.back() != ' ';
}

int CUiName::NameWidth() const
{
    int width = 0;
    int height = 0;
    if (g_Interface && !nameText.empty())
        g_Interface->MeasureText(kNameFont, nameText, &width, &height);
    return width;
}

void CUiName::Update(float dt)
{
    CPuzzle::Update(dt);
    blinkTimer += dt;
    if (blinkTimer >= kCaretBlink) {
        caretShown = !caretShown;
        blinkTimer = 0.0f;
    }
}

void CUiName::CaretPosition(int* x, int* y) const
{
    const int caretWidth = caret ? caret->m_width : 0;
    const int caretHeight = caret ? caret->m_height : 0;
    int64_t right = (textBox.Width() - caretWidth) / 2;
    if (!nameText.empty()) {
        right += NameWidth() / 2 + 2;
        if (nameText.back() == ' ')
            right += 4;
    }
    const int64_t down = (textBox.Height() - caretHeight) / 2;
    *x = Rect::Offset(textBox.left, right + 1);
    *y = Rect::Offset(textBox.top, down + 3);
}

void CUiName::DrawOver()
{
    if (!scene)
        return;
    const int alpha = scene->GetAlpha();
    if (!nameText.empty())
        scene->texts.AddText(kNameFont, textBox, kNameColour, nameText, alpha, kTextCentre | kTextBottom);
    if (caretShown && caret && caret->HasImage()) {
        int x = 0;
        int y = 0;
        CaretPosition(&x, &y);
        caret->DrawAt(static_cast<float>(x), static_cast<float>(y), 0.0f, alpha, 0.0f);
    }
}

void CUiName::OnChar(int character)
{
    if (!DialogQueueIdle())
        return;
    if (character == kEscape) {
        OnAction("cancel", "");
        return;
    }
    if (character == kEnter) {
        if (!nameText.empty())
            OnAction("ok", "");
        return;
    }
    if (character == kBackspace) {
        if (!nameText.empty())
            nameText.pop_back();
    } else if (static_cast<int>(nameText.size()) < kNameLimit && IsAllowedChar(character)) {
        nameText.push_back(static_cast<char>(character));
        if (NameWidth() > textBox.Width())
            nameText.pop_back();
    }
    if (scene)
        scene->RefreshObjects();
}

void CUiName::OnLostDevice()
{
    if (caret)
        caret->OnLostDevice();
}

void CUiName::OnResetDevice()
{
    if (caret)
        caret->OnResetDevice();
}

void CUiName::OnAction(const char* word, const char* argument)
{
    if (!word || !g_EventLoop)
        return;
    if (EqualsNoCase(word, "cancel")) {
        // A first player must be named: leaving without one would leave a game that
        // is never saved.
        if (TestAction(word, argument))
            g_EventLoop->AddEvents("scene close", nullptr);
        return;
    }
    if (!EqualsNoCase(word, "ok") || nameText.empty())
        return;
    while (!nameText.empty() && nameText.back() == ' ')
        nameText.pop_back();
    g_EventLoop->AddEvents("scene close", nullptr);
    if (!IsFirst()) {
        // One record, so that a name with a blank stays one argument.
        g_EventLoop->QueueEvent("action", "player", nameText.c_str());
        return;
    }
    // The slot may still hold a file that could not be set aside: it stays whole. A
    // player whose file cannot be written plays on, but is told so.
    const ProfileStart start = g_GameState ? g_GameState->StartProfile(nameText.c_str()) : kStartSaved;
    TellProfileStart(start);
}

bool CUiName::TestAction(const char* word, const char*)
{
    if (!word)
        return false;
    if (EqualsNoCase(word, "ok"))
        return !nameText.empty();
    if (EqualsNoCase(word, "cancel"))
        return !IsFirst();
    return false;
}

// The message, question and help screens in the sample's own dialog scenes, opened
// by "scene open" on the real event loop and scene manager, answered with keys and
// clicks through the window procedure: each question key's fixed script and where it
// leads, keys taken only while the script queue is idle, the messages drawn in their
// boxes (read back from the renderer), the help topic of each situation and paging
// through the sample's help with the page buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "app/shell.h"
#include "backend/gfx/screen.h"
#include "backend/sys/messages.h"
#include "files/filecache.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/dialogs/uihelp.h"
#include "screens/dialogs/uiok.h"
#include "screens/dialogs/uiyesno.h"
#include "script/eventloop.h"
#include "script/node_fixture.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"

using namespace testing_support;
using node_fixture::QueueOf;

namespace {

constexpr int kEscape = 27;
constexpr int kEnter = 13;

// A screen put in place of a scene's own, noting the "action" words that reach it.
class CNotingScreen : public CPuzzle {
public:
    explicit CNotingScreen(std::vector<std::string>* log) : m_log(log) {}
    void OnAction(const char* word, const char*) override { m_log->push_back(word); }

private:
    std::vector<std::string>* m_log;
};

class Dialogs : public ::testing::Test {
protected:
    Dialogs() : m_folder(GameDir())
    {
        Device = m_headless.Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
        std::strcpy(WindowTitle, "Marrowick");
        m_cache = MakeInstalled<CFileCache>();
        m_ui = MakeInstalled<CInterface>();
        m_loop = MakeInstalled<CEventLoop>();
        m_scenes = MakeInstalled<CSceneManager>();
        IsAppActive = true;
    }
    ~Dialogs() override
    {
        m_loop->ClearEvents();
        m_scenes.reset();
        m_loop.reset();
        m_ui.reset();
        m_cache.reset();
        g_NodeData.events.clear();
        IsAppActive = false;
        MouseX = 512.0f;
        MouseY = 384.0f;
        WindowTitle[0] = '\0';
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }

    // One frame in the frame loop's order.
    void Frame(float dt = 0.02f)
    {
        m_scenes->Update(dt);
        m_loop->Update(dt);
        m_ui->Update(dt);
    }
    // Frames until the script is done and the player may act again.
    bool Settle(float seconds = 3.0f)
    {
        for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
            if (!m_loop->IsBusy() && m_ui->IsInputAllowed())
                return true;
            Frame();
        }
        return false;
    }
    void Run(const char* script)
    {
        m_loop->AddEvents(script, nullptr);
        ASSERT_TRUE(Settle()) << script;
    }

    static std::string Current() { return g_CurrentScene ? g_CurrentScene->identifier : std::string(); }
    template <class Screen>
    static Screen* CurrentScreen()
    {
        return g_CurrentScene ? dynamic_cast<Screen*>(g_CurrentScene->screen.get()) : nullptr;
    }

    static void Key(int character) { WndProc(nullptr, sys::WM_CHAR, static_cast<sys::WPARAM>(character), 0); }
    // The player clicks the middle of the current scene's object found by the text.
    static void Click(const char* object)
    {
        CGameObject* found = g_CurrentScene ? g_CurrentScene->FindObject(object, 0, 0) : nullptr;
        ASSERT_NE(found, nullptr) << object;
        MouseX = static_cast<float>((found->m_hitRect.left + found->m_hitRect.right) / 2);
        MouseY = static_cast<float>((found->m_hitRect.top + found->m_hitRect.bottom) / 2);
        WndProc(nullptr, sys::WM_LBUTTONDOWN, 0, 0);
        WndProc(nullptr, sys::WM_LBUTTONUP, 0, 0);
    }

    static std::string Text(const char* key)
    {
        std::string text;
        EXPECT_TRUE(g_Interface->GetInterfaceText(key, &text)) << key;
        return text;
    }

    // The scenes drawn on a black frame, read back.
    BackBuffer Draw()
    {
        Device->Clear(0xFF000000);
        Device->BeginScene();
        m_scenes->Render();
        Device->EndScene();
        return BackBuffer(Device);
    }
    // Pixels of the frame inside the rectangle that are near white (text, here).
    static int WhitePixels(const BackBuffer& frame, const Rect& box)
    {
        int count = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const uint32_t c = frame.At(x, y);
                if ((c & 0xFF) > 0xE0 && ((c >> 8) & 0xFF) > 0xE0 && ((c >> 16) & 0xFF) > 0xE0)
                    ++count;
            }
        }
        return count;
    }

    ScopedGameFolder m_folder;
    CHeadlessDevice m_headless;
    std::unique_ptr<CFileCache> m_cache;
    std::unique_ptr<CInterface> m_ui;
    std::unique_ptr<CEventLoop> m_loop;
    std::unique_ptr<CSceneManager> m_scenes;
};

// The message_back rectangle of the sample's box (40, 30, 560, 170), moved with the
// 600 by 260 popup to the middle of the screen.
constexpr Rect kSampleMessageBox = {212 + 40, 254 + 30, 212 + 560, 254 + 170};

// ---- the question's fixed scripts ----------------------------------------------------

TEST_F(Dialogs, EachQuestionKeyAnswersYesWithItsOwnScript)
{
    struct Case {
        const char* key;
        const char* below;                 // the scene the question opens over
        std::vector<std::string> queued;   // right after "yes", the running command first
        std::vector<std::string> waited;   // the commands that held the queue, in turn
        std::string current;               // the current scene once all has run
        std::vector<std::string> belowGot; // the actions the screen below received
        ScreenFade fade;                   // the screen fade mode at the end
    };
    const Case cases[] = {
        {"confirmquit", "menu_main", {"scene|close", "fade|out", "quit"}, {"scene close", "fade out"},
         "scenes\\menu\\menu_main.slm", {}, ScreenFade::ToBlack},
        {"ConfirmDel", "menu_main", {"scene|close", "action|confirmdel"}, {"scene close"},
         "scenes\\menu\\menu_main.slm", {"confirmdel"}, ScreenFade::Idle},
        {"confirmreset", "menu_main", {"scene|close", "action|confirmdel"}, {"scene close"},
         "scenes\\menu\\menu_main.slm", {"confirmdel"}, ScreenFade::Idle},
        // The shed's skip script ("event shed_list1", here a wait) runs once the question has gone.
        {"nohintskip", "town_shed", {"scene|close", "wait|.5", "skip"}, {"scene close", "wait .5", "wait .3"},
         "scenes\\town\\town_shed.slm", {}, ScreenFade::Idle},
        // A key without a script: the question stays until "no".
        {"taken", "menu_main", {}, {}, "scenes\\ui\\ui_yesno.slm", {}, ScreenFade::Idle},
    };
    node_fixture::AddEvent("shed_list1", "wait .3");
    // The questions are about the current player: a "%s" in one names that player.
    Installed<CGameState> state;
    state.SetProfileName("Ada");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string asked = Text(c.key);
        if (const size_t mark = asked.find("%s"); mark != std::string::npos)
            asked.replace(mark, 2, "Ada");
        Run((std::string("scene change ") + c.below).c_str());
        std::vector<std::string> belowGot;
        CScene* below = g_CurrentScene;
        ASSERT_NE(below, nullptr);
        if (std::strcmp(c.below, "menu_main") == 0)
            below->screen = std::make_unique<CNotingScreen>(&belowGot);
        Run((std::string("scene open ui_yesno ") + c.key).c_str());
        ASSERT_NE(CurrentScreen<CUiYesNo>(), nullptr);
        EXPECT_EQ(CurrentScreen<CUiYesNo>()->message, asked);

        Click("button_yes");
        Frame();
        EXPECT_EQ(QueueOf(*m_loop), c.queued);
        std::vector<std::string> waited;
        for (int i = 0; i < 150 && m_loop->IsBusy(); ++i) {
            if (const EventRecord* running = m_loop->GetCurrentEvent()) {
                const std::string text = running->command + " " + running->argument1;
                if (waited.empty() || waited.back() != text)
                    waited.push_back(text);
            }
            Frame();
        }
        EXPECT_FALSE(m_loop->IsBusy());
        EXPECT_EQ(waited, c.waited);
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(belowGot, c.belowGot);
        EXPECT_EQ(m_ui->screenFadeMode, c.fade);
        if (c.fade != ScreenFade::Idle)
            Run("fade in");
    }
}

TEST_F(Dialogs, NoAndEscCloseTheQuestionAndEnterIsYes)
{
    struct Case {
        const char* what;
        int key;          // 0: the No button
        bool closes;
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"No", 0, true, {"scene|close"}},
        {"Esc", kEscape, true, {"scene|close"}},
        {"Enter", kEnter, true, {"scene|close", "fade|out", "quit"}},
        {"another key", 'y', false, {}},
    };
    Run("scene change menu_main");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run("scene open ui_yesno confirmquit");
        if (c.key)
            Key(c.key);
        else
            Click("button_no");
        Frame();
        EXPECT_EQ(QueueOf(*m_loop), c.queued);
        // Once the close has begun, the rest of the script is not wanted here.
        Frame();
        m_loop->ClearEvents();
        if (c.closes) {
            EXPECT_EQ(Current(), "scenes\\menu\\menu_main.slm");
        } else {
            EXPECT_EQ(Current(), "scenes\\ui\\ui_yesno.slm");
            Run("scene close");
        }
        ASSERT_TRUE(Settle());
    }
}

// ---- keys only while the queue is idle ----------------------------------------------

TEST_F(Dialogs, KeysAreAnsweredOnlyWhileTheScriptQueueIsIdle)
{
    struct Case {
        const char* open;
        int key;
        std::vector<std::string> idle; // what the key queues while the queue is idle
    };
    const Case cases[] = {
        {"scene open ui_ok corrupt2", kEscape, {"scene|close"}},
        {"scene open ui_ok corrupt2", kEnter, {"scene|close"}},
        {"scene open ui_ok corrupt2", ' ', {}},
        {"scene open ui_yesno confirmquit", kEscape, {"scene|close"}},
        {"scene open ui_yesno confirmdel", kEnter, {"scene|close", "action|confirmdel"}},
        {"scene open ui_help", kEscape, {"scene|close"}},
        {"scene open ui_help", kEnter, {}},
    };
    Run("scene change menu_main");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " key " + std::to_string(c.key));
        // While the box fades in, "scene open" still waits for it.
        m_loop->AddEvents(c.open, nullptr);
        Frame();
        ASSERT_TRUE(m_loop->IsBusy());
        Key(c.key);
        EXPECT_EQ(QueueOf(*m_loop).size(), 1u) << "a key during the fade-in";
        ASSERT_TRUE(Settle());
        // A script of the game's own runs.
        m_loop->AddEvents("wait 5", nullptr);
        Frame();
        Key(c.key);
        EXPECT_EQ(QueueOf(*m_loop), std::vector<std::string>{"wait|5"});
        m_loop->ClearEvents();
        // Idle: the key is answered.
        Key(c.key);
        EXPECT_EQ(QueueOf(*m_loop), c.idle);
        m_loop->ClearEvents();
        m_scenes->CloseTop();
        ASSERT_TRUE(Settle());
        ASSERT_EQ(Current(), "scenes\\menu\\menu_main.slm");
    }
}

// ---- the message box ---------------------------------------------------------------

TEST_F(Dialogs, TheMessageShowsItsKeysTextInItsBoxAndClosesWithOk)
{
    Run("scene change menu_main");
    const BackBuffer menu = Draw();
    const int menuWhite = WhitePixels(menu, kSampleMessageBox);

    Run("scene open ui_ok nosound");
    CUiOk* ok = CurrentScreen<CUiOk>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->message, Text("nosound"));
    EXPECT_EQ(ok->messageBox, kSampleMessageBox);
    g_CurrentScene->texts.Clear();
    ok->DrawOver();
    ASSERT_EQ(g_CurrentScene->texts.Items().size(), 1u);
    const TextItem& item = *g_CurrentScene->texts.Items().front();
    EXPECT_EQ(item.font, 4);
    EXPECT_EQ(item.colour, 0xFFFFFFFFu);
    EXPECT_EQ(item.flags, 0x100005u);
    EXPECT_EQ(item.alpha, 255);
    EXPECT_GT(WhitePixels(Draw(), kSampleMessageBox), menuWhite + 200) << "the text is drawn in its box";

    Click("button_ok");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Current(), "scenes\\menu\\menu_main.slm");
}

TEST_F(Dialogs, MessagesWithoutAKeyOrWithAnUnknownOne)
{
    Run("scene change menu_main");
    Run("scene open ui_ok");
    ASSERT_NE(CurrentScreen<CUiOk>(), nullptr);
    EXPECT_EQ(CurrentScreen<CUiOk>()->message, "") << "no key, no text";
    g_CurrentScene->texts.Clear();
    CurrentScreen<CUiOk>()->DrawOver();
    EXPECT_TRUE(g_CurrentScene->texts.Items().empty());
    Key(kEnter);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Current(), "scenes\\menu\\menu_main.slm");

    Run("scene open ui_ok no_such_key");
    EXPECT_EQ(CurrentScreen<CUiOk>()->message, "Interface Text Not Found");
    Key(kEscape);
    ASSERT_TRUE(Settle());

    // The question looks even an empty key up, and always draws, in its own colour.
    Run("scene open ui_yesno");
    CUiYesNo* question = CurrentScreen<CUiYesNo>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->message, "Interface Text Not Found");
    EXPECT_EQ(question->messageBox, kSampleMessageBox);
    g_CurrentScene->texts.Clear();
    question->DrawOver();
    ASSERT_EQ(g_CurrentScene->texts.Items().size(), 1u);
    EXPECT_EQ(g_CurrentScene->texts.Items().front()->colour, 0xCEFFFFFFu);
    EXPECT_EQ(g_CurrentScene->texts.Items().front()->flags, 0x100005u);
    Click("button_yes");
    Frame();
    EXPECT_TRUE(QueueOf(*m_loop).empty()) << "no script for an empty key";
    EXPECT_EQ(Current(), "scenes\\ui\\ui_yesno.slm");
}

TEST_F(Dialogs, TheMessageFadesWithItsScene)
{
    Run("scene change menu_main");
    m_loop->AddEvents("scene open ui_ok taken", nullptr);
    Frame();
    Frame(0.2f);
    CUiOk* ok = CurrentScreen<CUiOk>();
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(g_CurrentScene->fadingIn);
    ok->DrawOver();
    const int alpha = g_CurrentScene->texts.Items().front()->alpha;
    EXPECT_EQ(alpha, g_CurrentScene->GetAlpha());
    EXPECT_LT(alpha, 255);
}

// ---- the help screen ---------------------------------------------------------------

TEST_F(Dialogs, HelpShowsTheTopicOfTheSituationBelow)
{
    struct Case {
        const char* what;
        std::vector<const char*> scripts; // run in turn before the help opens
        bool findTheObjects;              // the screen below is a find-the-objects screen
        const char* firstTitle;           // "" for no entry
    };
    const Case cases[] = {
        {"the main menu shows no bar", {"scene change menu_main"}, false, "Playing"},
        {"a location without a screen", {"scene change town_square"}, false, "Playing"},
        {"the in-game menu over a location", {"scene change town_square", "scene open ui_ingame"}, false,
         "Playing"},
        {"a find-the-objects close-up", {"scene change town_square", "scene open town_shed"}, true, "Searching"},
        {"a screen of a name without rows", {"scene change town_square", "scene open town_shed"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* script : c.scripts)
            Run(script);
        if (CScene* shed = g_CurrentScene; shed && shed->screen)
            shed->screen->findTheObjects = c.findTheObjects;
        Run("scene open ui_help");
        CUiHelp* help = CurrentScreen<CUiHelp>();
        ASSERT_NE(help, nullptr);
        if (*c.firstTitle) {
            ASSERT_FALSE(help->entries.empty());
            EXPECT_EQ(help->entries.front().title, c.firstTitle);
        } else {
            EXPECT_TRUE(help->entries.empty());
            EXPECT_EQ(help->pageCount, 1);
            EXPECT_FALSE(help->TestAction("next", ""));
            EXPECT_FALSE(help->TestAction("prev", ""));
            EXPECT_TRUE(help->TestAction("other", ""));
            EXPECT_FALSE(g_CurrentScene->FindObject("button_next", 0, 0)->IsVisible()) << "one page: no page buttons";
        }
        Run("scene close");
    }
}

TEST_F(Dialogs, HelpPagesRoundWithItsButtons)
{
    Run("scene change menu_main");
    Run("scene open ui_help");
    CUiHelp* help = CurrentScreen<CUiHelp>();
    ASSERT_NE(help, nullptr);
    // The sample's default help: two rows under each of the first two titles.
    ASSERT_GE(help->entries.size(), 4u);
    EXPECT_TRUE(help->entries[0].showTitle);
    EXPECT_FALSE(help->entries[1].showTitle);
    EXPECT_EQ(help->entries[1].titleHeight, 0);
    EXPECT_TRUE(help->entries[2].showTitle);
    EXPECT_FALSE(help->entries[3].showTitle);
    ASSERT_GE(help->pageCount, 2) << "the sample's default help fills more than one page";
    EXPECT_TRUE(g_CurrentScene->FindObject("button_next", 0, 0)->IsVisible());
    EXPECT_TRUE(g_CurrentScene->FindObject("button_prev", 0, 0)->IsVisible());

    // Each page draws its own entries, inside the box.
    const Rect box = {112 + 50, 84 + 40, 112 + 750, 84 + 500};
    EXPECT_EQ(help->helpBox, box);
    for (int page = 0; page < help->pageCount; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        EXPECT_EQ(help->currentPage, page);
        g_CurrentScene->texts.Clear();
        help->DrawOver();
        // Titles in font 3, bodies in font 2, in file order.
        std::vector<std::pair<std::string, int>> expected;
        for (const HelpEntry& entry : help->entries) {
            if (entry.page != page)
                continue;
            if (entry.showTitle)
                expected.emplace_back(entry.title, 3);
            expected.emplace_back(entry.body, 2);
        }
        std::vector<std::pair<std::string, int>> drawn;
        for (const auto& item : g_CurrentScene->texts.Items()) {
            drawn.emplace_back(item->text, item->font);
            EXPECT_EQ(item->colour, 0xC0FFFFFFu);
            EXPECT_EQ(item->flags, 0x100000u);
            int height = 0;
            m_ui->MeasureTextBox(item->font, item->box, item->text, nullptr, &height, item->flags);
            EXPECT_LE(item->box.top + height, box.bottom) << item->text;
        }
        EXPECT_FALSE(drawn.empty());
        EXPECT_EQ(drawn, expected);
        Click("button_next");
        ASSERT_TRUE(Settle());
    }
    EXPECT_EQ(help->currentPage, 0) << "next on the last page returns to the first";
    Click("button_prev");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(help->currentPage, help->pageCount - 1) << "prev on the first page goes to the last";

    Click("button_close");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Current(), "scenes\\menu\\menu_main.slm");
}

} // namespace

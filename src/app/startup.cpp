// Start-up and shutdown: the process entry's steps, the start-up checks (single
// instance, memory, desktop size), the window title and error boxes from the
// interface texts, the creation of the managers, the player's record written when
// the game ends in play, and the managers' deletion.
#include <cstdio>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/shell.h"
#include "app/shelltrace.h"
#include "backend/sys/clock.h"
#include "backend/sys/cursor.h"
#include "backend/sys/loosefile.h"
#include "backend/sys/memory.h"
#include "backend/sys/messagebox.h"
#include "backend/sys/messages.h"
#include "backend/video/videomanager.h"
#include "base/warning.h"
#include "files/filecache.h"
#include "files/helpers.h"
#include "files/random.h"
#include "files/texttable.h"
#include "scene/scenemanager.h"
#include "screens/screentable.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "ui/dialogue.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"
#include "ui/tutorial.h"

float MouseX = 512.0f;
float MouseY = 384.0f;
bool IsAppRunning = true;
bool IsAppActive = false;
bool IsAppPaused = false;
bool IsCursorOutside = false;
bool IsDeviceLost = false;
float TotalTime = 0.0f;
int32_t DesktopWidth = 0;
int32_t DesktopHeight = 0;
char WindowTitle[256] = {};
sys::HANDLE InstanceMapping = nullptr;
sys::HWND GameWindow = nullptr;
sys::HCURSOR ArrowCursor = nullptr;
video::CVideoManager* VideoManager = nullptr;
int VideoWorkerThreads = 2;

namespace {

constexpr int kStartUpFailed = 1;
constexpr size_t kBoxTextSize = 260; // caption and text hold at most 259 characters
const char* const kInterfaceTable = "text\\interface.txt";
const char* const kWindowClassName = "MarrowickClass";
constexpr int kIconResource = 117;
constexpr int kConversationMode = 0;
// The start-up named the game folder by the working directory's path.
bool g_namedGameFolder = false;

// Game paths go back to the working directory, where the start-up named it.
void ForgetGameFolder()
{
    if (g_namedGameFolder)
        sys::SetGameFolder("");
    g_namedGameFolder = false;
}

// Deletes what a failed start-up has created, so that a later start in the same
// process (a test) begins afresh (the process itself ends anyway); sets the failure
// status and returns false for ShellStartUp to pass on.
bool AbandonStartUp(int* exitStatus)
{
    AppShutDown();
    ReleaseD3D();
    ForgetGameFolder();
    *exitStatus = kStartUpFailed;
    return false;
}

sys::HWND CreateGameWindow()
{
    const bool fullScreen = FullScreenOption();
    const sys::RECT rect = GameWindowRect(fullScreen);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (fullScreen) {
        return sys::CreateWindowEx(sys::WS_EX_TOPMOST, kWindowClassName, WindowTitle,
                                   sys::WS_VISIBLE | sys::WS_SYSMENU, sys::CW_USEDEFAULT, sys::CW_USEDEFAULT,
                                   width, height);
    }
    return sys::CreateWindowEx(0, kWindowClassName, WindowTitle, sys::WS_VISIBLE | sys::WS_OVERLAPPEDWINDOW,
                               rect.left, rect.top, width, height);
}

// No window means no box either; one line on standard error says why the game ended.
void ReportWindowFailure(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
}

// A game that ends while a scene of the game is open (the close box, Alt+F4, "quit")
// writes the player's record: a puzzle keeps its moves only in the record in memory,
// and the next save of an emptied queue would never come. In the middle of a script
// the record as the script found it is written, never one the script changed only in
// part. In the menus there is nothing of the game's to keep. A record without a
// player is never written (SaveProfile).
void SaveGameAtExit()
{
    if (!g_GameState || !g_SceneManager || !g_SceneManager->GetTopVisibleScene())
        return;
    if (g_EventLoop && g_EventLoop->IsBusy())
        g_GameState->SaveRestingProfile();
    else
        g_GameState->SaveProfile();
}

} // namespace

int WinMain()
{
    int exitStatus = 0;
    if (!ShellStartUp(&exitStatus))
        return exitStatus;
    RunFrameLoop();
    ShellShutDown();
    return 0;
}

bool ShellStartUp(int* exitStatus)
{
    *exitStatus = 0;
    IsAppRunning = true;
    // The game's files are found by the folder's path, not through the working
    // directory, which would stay a folder the build has since removed.
    g_namedGameFolder = sys::NameGameFolderByPath();
    // The managers are made here and at AppStartUp, each set as the process-wide one
    // where it is made; their constructors leave the pointers alone.
    g_FileCache = new CFileCache;
    ReadWindowTitle(WindowTitle);
    g_GameState = new CGameState;
    g_GameState->LoadOptions();
    if (!CheckStartUp())
        return AbandonStartUp(exitStatus);

    DebugNote(WarnArea::kApp, "start-up begins");

    ArrowCursor = sys::LoadCursor(sys::IDC_ARROW);
    sys::WNDCLASS windowClass;
    windowClass.style = sys::CS_HREDRAW | sys::CS_VREDRAW | sys::CS_OWNDC;
    windowClass.windowProc = &WndProc;
    windowClass.icon = kIconResource;
    windowClass.cursor = ArrowCursor;
    windowClass.className = kWindowClassName;
    if (!sys::RegisterClass(windowClass)) {
        ReportWindowFailure("Unable to register window class.");
        return AbandonStartUp(exitStatus);
    }

    GameWindow = CreateGameWindow();
    if (!GameWindow) {
        ReportWindowFailure("Unable to open window.");
        return AbandonStartUp(exitStatus);
    }
    DebugNote(WarnArea::kApp, "start-up: the window is open");

    if (!CreateD3D(GameWindow)) {
        DestroyGameWindow();
        DebugNote(WarnArea::kApp, "start-up: the display cannot start");
        ShowErrorBox("error1", "error6");
        return AbandonStartUp(exitStatus);
    }

    if (!AppStartUp()) {
        DebugNote(WarnArea::kApp, "start-up: the game cannot start");
        return AbandonStartUp(exitStatus);
    }
    DebugNote(WarnArea::kApp, "start-up: complete");
    FrameLast = sys::TimeGetTime();
    return true;
}

void ShellShutDown()
{
    AppShutDown();
    ReleaseD3D();
    // The window outlives the loop only when a failed full-screen toggle ended it.
    DestroyGameWindow();
    DebugNote(WarnArea::kApp, "shut down");
    ForgetGameFolder();
}

bool AppStartUp()
{
    g_InventoryBar = new CInventoryBar;
    g_Interface = new CInterface;
    g_SceneManager = new CSceneManager;
    CSceneManager::SetScreenTable(&CreateScreenForWord);
    // The first conversation box in conversation mode and the first event loop are the
    // process-wide ones: these. Any made later (a screen's own) stays its owner's.
    g_Dialogue = new CDialogue(kConversationMode);
    g_Tutorial = new CTutorial;
    g_EventLoop = new CEventLoop;

    VideoManager = new video::CVideoManager(VideoWorkerThreads);

    g_SoundManager = new CSoundManager;
    g_SoundManager->Init();
    g_SoundManager->SetGroupVolume(1, g_GameState->options.musicVolume / 10.0f);
    g_SoundManager->SetGroupVolume(0, g_GameState->options.soundVolume / 10.0f);
    g_SoundManager->AddToPlaylist(1, "streams\\music\\track_1.ogg");
    g_SoundManager->AddToPlaylist(1, "streams\\music\\track_2.ogg");
    g_SoundManager->AddToPlaylist(1, "streams\\music\\track_3.ogg");
    g_SoundManager->AddToPlaylist(1, "streams\\music\\track_4.ogg");

    // The splash scene fades in from a black screen.
    g_Interface->screenFadeAlpha = 255.0f;
    g_Interface->screenFadeMode = ScreenFade::ToBlack;

    g_EventLoop->AddEvents("scene open menu_splash, fade in", nullptr);
    ShellTrace("EventLoop.AddEvents scene open menu_splash, fade in");
    sys::PostMessage(GameWindow, sys::WM_SETCURSOR, 0, 0);
    SeedGameRandom(sys::GetTickCount());
    ClipCursorToScreen();
    return true;
}

void AppShutDown()
{
    sys::ClipCursor(nullptr);
    SaveGameAtExit();
    delete g_EventLoop;
    g_EventLoop = nullptr;
    delete g_GameState;
    g_GameState = nullptr;
    delete g_Interface;
    g_Interface = nullptr;
    delete g_InventoryBar;
    g_InventoryBar = nullptr;
    FreeNodeData();
    delete g_Dialogue;
    g_Dialogue = nullptr;
    delete g_SceneManager;
    g_SceneManager = nullptr;
    delete g_SoundManager;
    g_SoundManager = nullptr;
    delete VideoManager;
    VideoManager = nullptr;
    if (InstanceMapping) {
        sys::CloseInstanceGuard(InstanceMapping);
        InstanceMapping = nullptr;
    }
    delete g_FileCache;
    g_FileCache = nullptr;
    delete g_Tutorial;
    g_Tutorial = nullptr;
}

void ReadWindowTitle(char* title)
{
    title[0] = '\0';
    std::vector<InterfaceRow> rows;
    if (!ReadInterfaceTable(kInterfaceTable, rows))
        return;
    for (const InterfaceRow& row : rows) {
        if (EqualsNoCase(row.key, "title")) {
            CopyBounded(title, sizeof WindowTitle, row.text);
            return;
        }
    }
}

void ShowErrorBox(const char* captionKey, const char* textKey)
{
    std::string caption = "Error";
    std::string text = "Invalid error message";
    std::vector<InterfaceRow> rows;
    if (ReadInterfaceTable(kInterfaceTable, rows)) {
        // A text key the table lacks shows as itself, so the box still says what failed.
        text = textKey;
        for (const InterfaceRow& row : rows) {
            if (EqualsNoCase(row.key, textKey))
                text = row.text;
            else if (EqualsNoCase(row.key, captionKey))
                caption = row.text;
        }
    }
    char captionBuffer[kBoxTextSize];
    char textBuffer[kBoxTextSize];
    CopyBounded(captionBuffer, sizeof captionBuffer, caption);
    CopyBounded(textBuffer, sizeof textBuffer, text);
    sys::MessageBox(nullptr, textBuffer, captionBuffer, sys::MB_OK);
}

bool CheckStartUp()
{
    bool anotherCopy = false;
    InstanceMapping = sys::CreateInstanceGuard(WindowTitle, &anotherCopy);
    if (InstanceMapping && anotherCopy) {
        ShowErrorBox("error1", "error2");
        sys::CloseInstanceGuard(InstanceMapping);
        InstanceMapping = nullptr;
        return false;
    }

    sys::MEMORYSTATUS memory;
    sys::GlobalMemoryStatus(&memory);
    if (memory.totalPageFile == 0 || memory.availPageFile == 0 || memory.totalVirtual == 0 ||
        memory.availVirtual == 0) {
        ShowErrorBox("error1", "error5");
        return false;
    }

    DesktopWidth = sys::GetSystemMetrics(sys::SM_CXSCREEN);
    DesktopHeight = sys::GetSystemMetrics(sys::SM_CYSCREEN);

    // A size of 0 is no desktop at all (no display): the window will fail, and no
    // forced full screen may be saved for the next start on a real one.
    const bool knownDesktop = DesktopWidth > 0 && DesktopHeight > 0;
    if (knownDesktop && !g_GameState->options.fullScreen && (DesktopWidth <= 1024 || DesktopHeight <= 768)) {
        ShowErrorBox("error1", "resolution2");
        g_GameState->options.fullScreen = 1;
        g_GameState->SaveOptions();
    }
    return true;
}

// A small game tree for the interface suites: the fourteen cursor pictures, each one
// flat colour, a grey room, sounds and the scene sources a test gives, compiled by the
// scene tool and packed; then the managers the interface works with (game state,
// event loop, inventory bar, an offline sound manager, the interface itself) over a
// headless device, and frames stepped and drawn in the frame loop's order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/audio/output.h"
#include "backend/gfx/screen.h"
#include "scene/scene_fixture.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"
#include "ui/inventorybar.h"

namespace interface_test {

constexpr int kCursorSide = 20;
inline constexpr uint32_t kBackground = 0xFF404040u;
inline constexpr uint32_t kCursorColours[kCursorCount] = {
    0xFF1010F0u, 0xFFF01010u, 0xFF10F010u, 0xFFF0F010u, 0xFF10F0F0u, 0xFFF010F0u, 0xFF808010u,
    0xFF108080u, 0xFF801080u, 0xFFF08040u, 0xFF40F080u, 0xFF8040F0u, 0xFFC0C0C0u, 0xFF604020u,
};
// The items' icons, each of one colour.
inline const std::vector<std::pair<std::string, uint32_t>> kItemIcons = {{"key", 0xFF30C0A0u},
                                                                         {"crowbar", 0xFFA03070u}};

inline const char* const kCursorFiles[kCursorCount] = {
    "interface\\cursor01.png",       "interface\\cursor_look.png",   "interface\\cursor_take.png",
    "interface\\cursor_forward.png", "interface\\cursor_back.png",   "interface\\cursor_left.png",
    "interface\\cursor_right.png",   "interface\\cursor_upleft.png", "interface\\cursor_upright.png",
    "interface\\cursor_use.png",     "interface\\cursor_puz.png",    "interface\\cursor_up.png",
    "interface\\cursor_down.png",    "interface\\cursor_talk.png",
};

// A screen that notes what reaches it, and can hide the game's cursor.
class CNotingScreen : public CPuzzle {
public:
    explicit CNotingScreen(std::string* log, bool hidesCursor = false) : m_log(log), m_hides(hidesCursor) {}
    void OnMouseDown(int16_t x, int16_t y) override { *m_log += "down " + Point(x, y); }
    void OnMouseUp(int16_t x, int16_t y) override { *m_log += "up " + Point(x, y); }
    void OnChar(int c) override { *m_log += "char " + std::to_string(c) + " "; }
    bool HidesCursor() override { return m_hides; }

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y) + " "; }
    std::string* m_log;
    bool m_hides;
};

// The queue as "command argument1" items, the running command first.
inline std::vector<std::string> QueueText(const CEventLoop& loop)
{
    std::vector<std::string> items;
    for (const EventRecord& record : loop.GetQueue())
        items.push_back(record.argument1.empty() ? record.command : record.command + " " + record.argument1);
    return items;
}

class InterfaceFixture : public ::testing::Test {
protected:
    InterfaceFixture()
    {
        Device = m_headless.Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
        audio::SetOfflineMode(true);
    }
    ~InterfaceFixture() override
    {
        g_CurrentScene = nullptr;
        m_scenes.clear();
        m_ui.reset();
        m_sound.reset();
        m_bar.reset();
        m_loop.reset();
        m_state.reset();
        audio::SetOfflineMode(false);
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }

    // A one-second tone at a game path ("sounds\\gate.ogg"), packed with the tree.
    void Sound(const std::string& gamePath, double hz = 440.0)
    {
        const std::string file = m_tree.HostPath(gamePath);
        testing_support::MakeDirs(file.substr(0, file.rfind('/')));
        const std::string command = testing_support::BinPath("sound-gen") + " tone '" + file + "' 22050 1 22050 " +
                                    std::to_string(hz);
        ASSERT_EQ(testing_support::RunCommand(command), 0) << command;
    }

    // Writes the cursors, the sample's bar pictures, the items' icons and the grey
    // room's picture, compiles the scenes (name, source), packs and opens the tree,
    // then makes the managers.
    void Build(const std::vector<std::pair<std::string, std::string>>& scenes)
    {
        for (int i = 0; i < kCursorCount; ++i)
            m_tree.Image(kCursorFiles[i], kCursorSide, kCursorSide, kCursorColours[i]);
        for (const char* picture : {"uibar.png", "uibar2.png", "uibar_inv.png", "uibar_list.png", "inv_box.png",
                                    "inv_circle.png", "uibar_hint.png", "uibar_hint_charge.png", "uibar_skip.png",
                                    "uibar_skip_charge.png"}) {
            const std::string from = testing_support::GameDir() + "/interface/" + picture;
            testing_support::WriteFile(m_tree.HostPath(std::string("interface\\") + picture),
                                       testing_support::ReadFile(from));
        }
        for (const auto& [name, colour] : kItemIcons)
            m_tree.Image("inventory\\" + name + "_ico.png", 75, 75, colour);
        m_tree.Image("scenes\\test\\test_back.png", 1024, 768, kBackground, false);
        for (const auto& [name, source] : scenes) {
            std::string output;
            ASSERT_EQ(m_tree.Scene(name, source, &output), 0) << output;
        }
        m_tree.Open();
        m_state = testing_support::MakeInstalled<CGameState>();
        m_state->options.customCursor = 1;
        m_loop = testing_support::MakeInstalled<CEventLoop>();
        m_bar = testing_support::MakeInstalled<CInventoryBar>();
        m_sound = testing_support::MakeInstalled<CSoundManager>();
        ASSERT_TRUE(m_sound->Init());
        m_ui = testing_support::MakeInstalled<CInterface>();
    }

    // Reads a scene, starts it without a fade and makes it the current scene.
    CScene* Enter(const std::string& name, int16_t depth = 0)
    {
        auto scene = std::make_unique<CScene>();
        scene->depth = depth;
        EXPECT_TRUE(scene->ReadSceneFile(ScenePath(name).c_str())) << name;
        scene->Start(false, false);
        m_scenes.push_back(std::move(scene));
        g_CurrentScene = m_scenes.back().get();
        return g_CurrentScene;
    }

    // One frame's steps in the frame loop's order (the scene, the script, the interface).
    void Step(float dt)
    {
        if (g_CurrentScene)
            g_CurrentScene->Update(dt);
        m_loop->Update(dt);
        m_ui->Update(dt);
    }

    // The scenes bottom up, then the interface, on a cleared frame; read back.
    testing_support::BackBuffer Draw()
    {
        Device->Clear(0xFF000000);
        Device->BeginScene();
        for (const std::unique_ptr<CScene>& scene : m_scenes)
            scene->Render();
        m_ui->Render();
        Device->EndScene();
        return testing_support::BackBuffer(Device);
    }

    // An item of the bar's list, owned, in the next slot.
    InventoryItem* Item(const char* name)
    {
        auto* item = new InventoryItem;
        item->name = name;
        item->displayText = name;
        item->index = static_cast<int16_t>(m_items++);
        item->state = static_cast<int16_t>(m_items);
        m_bar->Model().AddItem(item);
        return item;
    }

    // The mouse on the panel's handle until the panel stands open.
    void OpenPanel()
    {
        MouseX = 530.0f;
        MouseY = static_cast<float>(m_bar->panelClosedY + 30);
        for (int i = 0; i < 200 && m_bar->panelState != kPanelOpen; ++i)
            Step(0.01f);
        ASSERT_EQ(m_bar->panelState, kPanelOpen);
    }

    // The middle of an item's cell in the open panel.
    void CellOf(const InventoryItem* item, int* x, int* y) const
    {
        const Point16 corner = m_bar->CellCorner(item->state);
        *x = corner.x + 37;
        *y = corner.y + 37;
    }

    // Takes an item up from the panel with a click, as the player does: the bar takes
    // that click before the scene sees it.
    void Hold(const InventoryItem* item)
    {
        OpenPanel();
        int x = 0, y = 0;
        CellOf(item, &x, &y);
        MouseX = static_cast<float>(x);
        MouseY = static_cast<float>(y);
        m_ui->OnLeftButtonDown(x, y);
        ASSERT_EQ(m_bar->Model().HeldItem(), item);
    }

    testing_support::CHeadlessDevice m_headless;
    SceneTree m_tree;
    std::unique_ptr<CGameState> m_state;
    std::unique_ptr<CEventLoop> m_loop;
    std::unique_ptr<CInventoryBar> m_bar;
    std::unique_ptr<CSoundManager> m_sound;
    std::unique_ptr<CInterface> m_ui;
    std::vector<std::unique_ptr<CScene>> m_scenes;
    int m_items = 0;
};

inline ::testing::AssertionResult ColourIs(uint32_t actual, uint32_t expected, int tolerance = 3)
{
    if (testing_support::ColourNear(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << testing_support::Hex(actual) << " is not "
                                         << testing_support::Hex(expected);
}

// Channel by channel, colour drawn over the background at that alpha.
inline uint32_t Over(uint32_t colour, int alpha, uint32_t background = kBackground)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = static_cast<int>((colour >> shift) & 0xFF), b = static_cast<int>((background >> shift) & 0xFF);
        out |= static_cast<uint32_t>(b + (c - b) * alpha / 255) << shift;
    }
    return out;
}

} // namespace interface_test

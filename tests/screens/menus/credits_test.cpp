// The credits screen on a packed tree with the sample's fonts: paragraphs in their
// fonts with the space before each, separators, "<br>", pictures centred in the
// column (read back from the renderer) and pictures that fail taking no room, the
// scroll, and the restart from the bottom in the frame the last line leaves the top.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/gfx/screen.h"
#include "files/filecache.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "screens/menus/menucredits.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"
#include "ui/interface.h"

using namespace testing_support;

namespace {

constexpr uint32_t kPictureColour = 0xFF20C0A0;

struct Shown {
    std::string text;
    int font;
    int top;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << "\"" << shown.text << "\" font " << shown.font << " at " << shown.top;
}

class Credits : public ::testing::Test {
protected:
    Credits()
    {
        Device = m_headless.Get();
        MaxTextureWidth = MaxTextureHeight = 2048;
    }
    ~Credits() override
    {
        m_scene.reset();
        m_interface.reset();
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }

    // The tree with the sample's fonts and font table, a picture, and the credits
    // file when there is one; then the credits scene with its screen.
    void Open(const char* credits)
    {
        for (const auto& entry : std::filesystem::directory_iterator(GameDir() + "/interface/fonts"))
            WriteFile(m_tree.Root() + "/interface/fonts/" + entry.path().filename().string(),
                      ReadFile(entry.path().string()));
        WriteFile(m_tree.Root() + "/text/font.txt", ReadFile(GameDir() + "/text/font.txt"));
        if (credits)
            WriteFile(m_tree.Root() + "/text/credits.txt", credits);
        m_tree.Image("scenes\\credits\\pic.png", 100, 40, kPictureColour, false);
        m_tree.Open();
        m_interface = MakeInstalled<CInterface>();
        m_scene = std::make_unique<CScene>();
        m_scene->screenSpec = "menu_credits";
        m_scene->CreateScreen();
        ASSERT_NE(dynamic_cast<CMenuCredits*>(m_scene->screen.get()), nullptr);
    }
    CMenuCredits& Screen() { return static_cast<CMenuCredits&>(*m_scene->screen); }

    int Height(int font)
    {
        int width = 0, height = 0;
        m_interface->MeasureText(font, "Credits", &width, &height);
        return height;
    }

    // What one frame's layout queued, in order.
    std::vector<Shown> Layout()
    {
        m_scene->texts.Clear();
        Screen().DrawOver();
        std::vector<Shown> shown;
        for (const auto& item : m_scene->texts.Items()) {
            EXPECT_EQ(item->box.left, 587);
            EXPECT_EQ(item->box.right, 1004);
            EXPECT_EQ(item->box.bottom, item->box.top + 100);
            EXPECT_EQ(item->colour, 0xCEFFFFFFu);
            EXPECT_EQ(item->alpha, 255);
            EXPECT_EQ(item->flags, kTextCentre);
            shown.push_back({item->text, item->font, item->box.top});
        }
        return shown;
    }

    CHeadlessDevice m_headless;
    SceneTree m_tree;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CScene> m_scene;
};

TEST_F(Credits, ParagraphsTakeTheirFontsAndASpaceBefore)
{
    Open("Heading\n"
         "\n"
         "Title\n"
         "\"Name\"\n"
         "-\n"
         "Solo\n"
         "<br>\r\n"
         "After\n");
    const int h1 = Height(1), h2 = Height(2), h3 = Height(3);
    ASSERT_GT(h1, 0);
    ASSERT_NE(h1, h2);
    ASSERT_NE(h2, h3);
    ASSERT_EQ(Screen().lines.size(), 6u);

    const int s = 768;
    const std::vector<Shown> expected = {
        {"Heading", 3, s + h3},
        {"Title", 2, s + 2 * h3 + h2},
        {"Name", 1, s + 2 * h3 + 2 * h2},
        {"Solo", 2, s + 2 * h3 + 3 * h2 + h1},
        // "<br>" is an empty line of its font.
        {"After", 1, s + 2 * h3 + 4 * h2 + 2 * h1},
    };
    EXPECT_EQ(Layout(), expected);

    // 50 pixels a second upward.
    Screen().Update(2.0f);
    EXPECT_FLOAT_EQ(Screen().scrollPosition, 668.0f);
    EXPECT_EQ(Layout().front(), (Shown{"Heading", 3, 668 + h3}));
}

TEST_F(Credits, PicturesAreCentredInTheColumnAndTheCreditsStartAgain)
{
    Open("Pictures\n"
         "scenes\\credits\\pic.png\n"
         "scenes\\credits\\missing.png\n"
         "End\n");
    const int h1 = Height(1), h2 = Height(2);
    Screen().scrollPosition = 100.0f;
    Device->Clear(0xFF000000);
    m_scene->Render();
    const BackBuffer frame(Device);
    // The picture (100 by 40) stands at x = (360 - 100) / 2 + 587 = 717, below its
    // paragraph's space and first line.
    const int top = 100 + 2 * h2;
    EXPECT_TRUE(ColourNear(frame.At(717, top), kPictureColour)) << Hex(frame.At(717, top));
    EXPECT_TRUE(ColourNear(frame.At(816, top + 39), kPictureColour)) << Hex(frame.At(816, top + 39));
    EXPECT_TRUE(ColourNear(frame.At(716, top + 20), 0xFF000000)) << Hex(frame.At(716, top + 20));
    EXPECT_TRUE(ColourNear(frame.At(817, top + 20), 0xFF000000)) << Hex(frame.At(817, top + 20));
    EXPECT_TRUE(ColourNear(frame.At(760, top + 40), 0xFF000000)) << Hex(frame.At(760, top + 40));
    // The picture that failed takes no room: "End" follows the picture at once.
    const std::vector<Shown> expected = {{"Pictures", 2, 100 + h2}, {"End", 1, top + 40}};
    EXPECT_EQ(Layout(), expected);

    // The bottom of the credits at the top of the screen: they stay; one pixel
    // higher and they start again from 768 in that frame.
    const float height = static_cast<float>(2 * h2 + 40 + h1);
    Screen().scrollPosition = -height;
    Layout();
    EXPECT_FLOAT_EQ(Screen().scrollPosition, -height);
    Screen().Update(0.02f);
    Layout();
    EXPECT_FLOAT_EQ(Screen().scrollPosition, 768.0f);
}

TEST_F(Credits, WithoutTheFileThereIsNothingToShow)
{
    Open(nullptr);
    EXPECT_TRUE(Screen().lines.empty());
    EXPECT_TRUE(Layout().empty());
}

// The device can be reset only once the screen has let go of its pictures.
TEST_F(Credits, PicturesComeBackAfterADeviceReset)
{
    Open("scenes\\credits\\pic.png\n");
    Screen().scrollPosition = 0.0f;
    Device->SimulateLoss(0, 0, true);
    ASSERT_EQ(Device->TestCooperativeLevel(), gfx::Result::DeviceNotReset);
    m_interface->OnLostDevice();
    EXPECT_NE(Device->Reset(&m_headless.Parameters()), gfx::Result::Ok) << "the screen holds its picture";
    m_scene->OnLostDevice();
    ASSERT_EQ(Device->Reset(&m_headless.Parameters()), gfx::Result::Ok);
    m_interface->OnResetDevice();
    m_scene->OnResetDevice();
    Device->Clear(0xFF000000);
    m_scene->Render();
    const int top = Height(3); // a paragraph of one line: font 3's space first
    const BackBuffer frame(Device);
    EXPECT_TRUE(ColourNear(frame.At(760, top + 20), kPictureColour)) << Hex(frame.At(760, top + 20));
}

} // namespace

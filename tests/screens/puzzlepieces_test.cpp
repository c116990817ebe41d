// A puzzle screen on a scene that lacks its pieces says which one is missing and then
// does nothing: no click, action word, update or drawing reaches through a null piece.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/eventloop.h"
#include "support/managers.h"

TEST(PuzzlePieces, AScreenWithoutItsPiecesWarnsAndDoesNothing)
{
    testing_support::Installed<CEventLoop> loop;
    struct Case {
        const char* word;
        const char* missing; // the first piece the warning names
    };
    const Case cases[] = {
        {"puz_mine", "chain"},       {"puz_shelves", "object1"}, {"puz_statue", "statue_col1_1"},
        {"puz_mill", "square"},      {"puz_bedroom", "Slot1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        CScene scene;
        g_CurrentScene = &scene;
        scene.screenSpec = c.word;
        testing::internal::CaptureStderr();
        scene.CreateScreen();
        const std::string warnings = testing::internal::GetCapturedStderr();
        ASSERT_NE(scene.screen, nullptr);
        EXPECT_NE(warnings.find(std::string("\"") + c.missing + "\""), std::string::npos) << warnings;
        CPuzzle& screen = *scene.screen;
        for (const char* word : {"invshiftleft", "moverow1", "rotateleft", "shiftleft", "clear"})
            screen.OnAction(word, "left");
        screen.OnMouseDown(300, 300);
        screen.OnMouseUp(300, 300);
        for (int frame = 0; frame < 3; ++frame)
            screen.Update(0.1f);
        screen.DrawUnder();
        screen.DrawAtOverlayDepth();
        screen.EndClip();
        screen.DrawOver();
        EXPECT_FALSE(loop.IsBusy()) << "no solve was reported";
        g_CurrentScene = nullptr;
    }
}

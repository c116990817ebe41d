// The committed play-through replayed in the real window of the display: a frame read
// back from the renderer at each stage, saved as STAGE.png in the folder that
// MARROWICK_SCREENSHOTS names (`make screenshots`), else in a temporary one. The
// walkthrough's checks hold here as they do headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/drawing.h"
#include "support/playthrough.h"
#include "support/support.h"

namespace {

using namespace playthrough;

class CScreenshots : public CStageVisitor {
public:
    explicit CScreenshots(std::string folder) : m_folder(std::move(folder)) {}
    void OnStage(const std::string& name, CSession& session) override
    {
        stages.push_back(name);
        EXPECT_TRUE(session.SaveScreenshot(m_folder, name)) << name;
    }
    void OnExpect(const std::string& line, const std::string& failure) override
    {
        EXPECT_EQ(failure, "") << "at stage " << stages.back() << ": expect " << line;
    }
    std::vector<std::string> stages;

private:
    std::string m_folder;
};

TEST(PlaythroughWindow, EveryStageOfTheRecordingLeavesAScreenshot)
{
    std::unique_ptr<testing_support::TempDir> temporary;
    std::string folder;
    if (const char* named = std::getenv("MARROWICK_SCREENSHOTS"); named && *named) {
        folder = named;
    } else {
        temporary = std::make_unique<testing_support::TempDir>();
        folder = temporary->Path();
    }
    std::vector<Event> events;
    std::string error;
    ASSERT_TRUE(ParseRecording(testing_support::ReadFile(testing_support::SourceDir() +
                                                         "/sample/playthrough/recording.txt"),
                               &events, &error))
        << error;
    CSession session(true);
    CScreenshots shots(folder);
    ASSERT_TRUE(Replay(events, session, shots, &error)) << error;
    ASSERT_FALSE(shots.stages.empty());
    // Each shot is a picture of the game, not a black frame.
    for (const std::string& stage : shots.stages) {
        SDL_Surface* picture = IMG_Load((folder + "/" + stage + ".png").c_str());
        ASSERT_NE(picture, nullptr) << stage;
        SDL_Surface* pixels = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(picture);
        ASSERT_NE(pixels, nullptr);
        bool lit = false;
        const auto* row = static_cast<const uint32_t*>(pixels->pixels);
        for (int i = 0; i < pixels->w * pixels->h && !lit; i += 97)
            lit = (row[i] & 0xFFFFFF) != 0;
        SDL_FreeSurface(pixels);
        EXPECT_TRUE(lit) << stage << " is black";
    }
    std::printf("screenshots of %zu stages in %s\n", shots.stages.size(), folder.c_str());
}

} // namespace

// The pixels that all particle systems of a frame fill together: scenes opened by the
// scene manager from compiled scene files, each holding systems of 2048 particles, are
// drawn by the manager as the frame draws them, and the quads read back from the
// vertex buffers the draws filled. Past eight screens of pixels every system is drawn
// smaller by one common factor, whichever scene holds it, and each scene holding one
// tells it once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/gfx/screen.h"
#include "base/warning.h"
#include "objects/objparticles.h"
#include "scene/scenemanager.h"
#include "scene_fixture.h"
#include "script/eventloop.h"

using namespace testing_support;

namespace {

constexpr double kScreen = 1024.0 * 768.0;
const char kSpark[] = "scenes\\effects\\particles\\spark.png";

// The pixels a system's quads cover, read from its vertex buffer.
double Covered(const CObjParticles& system)
{
    const gfx::CVertexBuffer* buffer = system.VertexBuffer();
    if (!buffer)
        return 0.0;
    double covered = 0.0;
    for (size_t i = 0; i < system.m_particles.size(); ++i) {
        const gfx::CentredVertex* quad = buffer->Vertices() + 6 * i;
        covered += double(quad[2].x - quad[0].x) * double(quad[2].y - quad[0].y);
    }
    return covered;
}

// A scene source of static systems at rest over the screen, one for each size: 2048
// particles of the 12 x 12 spark at once (the preload's first tick).
std::string SceneSource(const std::string& name, const std::vector<float>& sizes)
{
    std::string source = "scene \"scenes\\town\\" + name + ".slm\"\n";
    for (const float size : sizes) {
        source += std::string("object PART\n  file \"") + kSpark +
                  "\"\n  position 512 384 0\n  density 2048\n  frequency 0.1\n  radius 400\n  size " +
                  std::to_string(size) + "\n  lifespan 1000\n  type 1\nend\n";
    }
    return source + "done\n";
}

} // namespace

TEST(ParticleBudget, AFramesSystemsTogetherCoverAtMostEightScreens)
{
    // The spark at size 16 covers 96 screens, held to its own bound of four; at size 1,
    // 0.375 of a screen.
    const struct {
        const char* what;
        std::vector<std::vector<float>> scenes; // the location, then the scenes over it
        int hidden = 0;                         // systems of the last scene hidden
        double drawnShare;                      // of what each would cover alone
    } cases[] = {
        {"two at their bound: eight screens, as they are", {{16, 16}}, 0, 1.0},
        {"three at their bound: a third less each", {{16, 16, 16}}, 0, 8.0 / 12.0},
        {"two scenes of two: the frame's bound across both", {{16, 16}, {16, 16}}, 0, 0.5},
        {"a small one beside two at their bound: smaller alike", {{16, 16, 1}}, 0, 8.0 / 8.375},
        {"a hidden one is no part of the frame", {{16, 16, 16}}, 1, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHeadlessDevice headless;
        Device = headless.Get();
        SceneTree tree;
        tree.Image(kSpark, 12, 12, 0xFFFFFFFF);
        for (size_t i = 0; i < c.scenes.size(); ++i)
            ASSERT_EQ(tree.Scene("town_p" + std::to_string(i), SceneSource("town_p" + std::to_string(i), c.scenes[i])),
                      0);
        tree.Open();
        Installed<CEventLoop> loop;
        Installed<CSceneManager> manager;
        CWarningCapture capture;
        for (size_t i = 0; i < c.scenes.size(); ++i) {
            ASSERT_TRUE(i == 0 ? manager.Change(("town_p" + std::to_string(i)).c_str(), "")
                               : manager.Open(("town_p" + std::to_string(i)).c_str(), ""));
        }
        for (int frame = 0; frame < 40; ++frame) // the fades are over
            manager.Update(0.016f);

        std::vector<CObjParticles*> systems;
        std::vector<double> alone; // what each would cover by itself: 2048 squares, or its bound
        for (const std::unique_ptr<CScene>& scene : manager.Scenes()) {
            for (const std::unique_ptr<CGameObject>& object : scene->Objects()) {
                auto* system = static_cast<CObjParticles*>(object.get());
                ASSERT_EQ(system->m_liveCount, kMaxSystemParticles);
                const double side = 12.0 * system->m_size;
                alone.push_back(std::min(4.0 * kScreen, side * side * kMaxSystemParticles));
                systems.push_back(system);
            }
        }
        for (int i = 0; i < c.hidden; ++i)
            systems[systems.size() - 1 - i]->Hide();

        double frameTotal = 0.0;
        for (int frame = 0; frame < 2; ++frame) {
            Device->Clear(0xFF000000);
            manager.Render();
            frameTotal = 0.0;
            for (size_t i = 0; i + c.hidden < systems.size(); ++i) {
                SCOPED_TRACE("system " + std::to_string(i));
                const double covered = Covered(*systems[i]);
                EXPECT_NEAR(covered / alone[i], c.drawnShare, 1e-4) << covered / kScreen << " screens";
                frameTotal += covered;
            }
            EXPECT_LE(frameTotal, 8.0 * kScreen * (1.0 + 1e-5)) << frameTotal / kScreen << " screens";
        }
        const bool over = c.drawnShare < 1.0;
        if (over) {
            EXPECT_NEAR(frameTotal, 8.0 * kScreen, 8.0 * kScreen * 1e-4);
        }
        const std::vector<std::string> told = capture.Warnings(WarnArea::kScene);
        EXPECT_EQ(told.size(), over ? c.scenes.size() : 0u) << "one warning a scene, in two frames";
        for (size_t i = 0; i < told.size(); ++i) {
            EXPECT_NE(told[i].find("scene \"scenes\\town\\town_p" + std::to_string(i) + ".slm\""), std::string::npos)
                << told[i];
            EXPECT_NE(told[i].find("drawn smaller, to 8"), std::string::npos) << told[i];
        }
        Device = nullptr;
    }
}

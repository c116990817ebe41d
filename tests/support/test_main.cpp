// Test entry: every test gets a fresh XDG_DATA_HOME, so save folders never leak
// between tests or into the developer's own folder, and runs on SDL's headless drivers
// with the test backends (recorded message boxes, private instance guards). Scenes that
// tests build make their screens from the game's screen table, as after start-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "scene/scenemanager.h"
#include "screens/screentable.h"
#include "support/backends.h"
#include "support/support.h"

namespace {

class FreshDataHome : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_dir = std::make_unique<testing_support::TempDir>();
        setenv("XDG_DATA_HOME", m_dir->Path().c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        unsetenv("XDG_DATA_HOME");
        m_dir.reset();
    }

private:
    std::unique_ptr<testing_support::TempDir> m_dir;
};

// SDL's headless drivers for every test but the few that need a real window under Xvfb.
void SetHeadlessEnvironment()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
#ifndef MARROWICK_XVFB_TESTS
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
#endif
}

} // namespace

int main(int argc, char** argv)
{
    SetHeadlessEnvironment();
    testing_support::UseTestBackends();
    CSceneManager::SetScreenTable(&CreateScreenForWord);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataHome);
    return RUN_ALL_TESTS();
}

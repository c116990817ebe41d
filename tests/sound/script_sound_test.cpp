// The script commands "sound" and "sounda" against the real event loop and the sound
// manager, one game frame at a time in the shell's order (event loop, then sounds):
// "sound" waits until the sound it started ends (or is stopped), "sounda" goes on at
// once, and so does a "sound" of a looping sound, which would never end.
#include "sound_fixture.h"

#include "objects/gameobject.h"
#include "script/eventloop.h"
#include "support/managers.h"

namespace sound_test {
namespace {

class ScriptSoundTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        Tone("sounds/long.ogg", 22050, 1, kLongFrames);
        Tone("sounds/short.ogg", 22050, 2, kShortFrames, 660.0);
        Tone("sounds/drone.ogg", 22050, 1, 2000, 220.0);
        Start();
        m_loop = testing_support::MakeInstalled<CEventLoop>();
    }

    void TearDown() override
    {
        m_loop.reset();
        SoundFixture::TearDown();
    }

    // One game frame: the audio of the frame is mixed, then the event loop and the
    // sound manager are stepped.
    void Frame()
    {
        RenderOnly(kFrameBlock);
        m_frames += kFrameBlock;
        m_loop->Update(1.0f / 60.0f);
        m_manager->Update();
    }

    // Steps frames while the event loop runs "sound"; the output frames mixed by then.
    long FramesUntilSoundCompletes(long limit)
    {
        while (m_loop->IsCurrentEvent("sound") && m_frames < limit)
            Frame();
        return m_frames;
    }

    static constexpr long kLongFrames = 11025;
    static constexpr long kShortFrames = 3000;
    // The output frames the tones (all at 22050 Hz) last.
    static long Heard(long frames) { return MixedFrames(frames, 22050); }
    std::unique_ptr<CEventLoop> m_loop;
    long m_frames = 0;
};

TEST_F(ScriptSoundTest, SoundWaitsForItsEndAndSoundaGoesOnAtOnce)
{
    m_loop->AddEvents("sound long, sounda short, sound drone loop", nullptr);
    Frame();
    ASSERT_TRUE(m_loop->IsCurrentEvent("sound", "long"));
    ASSERT_TRUE(m_manager->IsPlaying("sounds\\long.ogg"));
    const long started = m_frames; // the sound's first sample is in the next frame

    // Completed in the frame whose audio holds the sound's last sample, not before.
    const long done = FramesUntilSoundCompletes(10 * Heard(kLongFrames));
    EXPECT_GE(done - started, Heard(kLongFrames));
    EXPECT_LT(done - started, Heard(kLongFrames) + kFrameBlock);
    EXPECT_FALSE(m_manager->IsPlaying("sounds\\long.ogg"));

    // The next frame starts "sounda", which does not wait for its sound.
    Frame();
    EXPECT_TRUE(m_manager->IsPlaying("sounds\\short.ogg"));

    // A loop never ends: its "sound" plays it and goes on at once, saying so.
    testing::internal::CaptureStderr();
    Frame();
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(m_loop->IsBusy());
    EXPECT_NE(warnings.find("\"sound drone loop\": a looping sound never ends; use sounda"), std::string::npos) << warnings;
    EXPECT_TRUE(m_manager->IsPlaying("sounds\\drone.ogg"));
    EXPECT_TRUE(m_manager->IsPlaying("sounds\\short.ogg"));
}

// Only the end of the sound the command started ends its wait: not a loop, not a sound
// of another group, not a group-0 sound of an object or the interface, not another
// copy of the same file; a sound resumed by the command is its own.
TEST_F(ScriptSoundTest, OnlyTheEndOfItsOwnSoundCompletesTheWait)
{
    struct Case {
        const char* what;
        bool pausedBefore; // a paused "long" in group 0, which the command resumes
    };
    for (const Case c : {Case{"started", false}, Case{"resumed", true}}) {
        SCOPED_TRACE(c.what);
        if (c.pausedBefore) {
            ASSERT_TRUE(m_manager->Play("sounds\\long.ogg", 0, false, false, false));
            m_manager->PauseByName("sounds\\long.ogg");
        }
        m_loop->AddEvents("sounda drone loop, sound long", nullptr);
        Frame();
        Frame();
        ASSERT_TRUE(m_loop->IsCurrentEvent("sound", "long"));
        EXPECT_EQ(m_manager->GetGroupCount(0), 2) << "the drone and one long";
        const long started = m_frames;
        for (int group : {0, 1, 4})
            ASSERT_TRUE(m_manager->Play("sounds\\short.ogg", group, false, false, false));
        FramesUntilSoundCompletes(m_frames + Heard(kShortFrames) + 4 * kFrameBlock);
        EXPECT_EQ(m_manager->GetGroupCount(0) + m_manager->GetGroupCount(1) + m_manager->GetGroupCount(4), 2)
            << "the short ones ended";
        EXPECT_TRUE(m_loop->IsCurrentEvent("sound", "long")) << "other sounds' ends are not its own";

        // A second copy of the same file, started later, ends later.
        ASSERT_TRUE(m_manager->Play("sounds\\long.ogg", 0, false, false, false));
        const long done = FramesUntilSoundCompletes(started + 10 * Heard(kLongFrames));
        EXPECT_FALSE(m_loop->IsBusy());
        EXPECT_GE(done - started, Heard(kLongFrames));
        EXPECT_LT(done - started, Heard(kLongFrames) + kFrameBlock);
        EXPECT_TRUE(m_manager->IsPlaying("sounds\\long.ogg")) << "the second copy plays on";
        for (int i = 0; i < 3; ++i)
            m_manager->StopByName("sounds");
    }
}

// A sound stopped by another part (an animation starting its frame sound again, a
// screen, a conversation) never ends by itself: its wait ends when it is stopped, and
// only then.
TEST_F(ScriptSoundTest, ASoundStoppedWhileAwaitedEndsItsWait)
{
    m_loop->AddEvents("sounda short, sound long", nullptr);
    Frame();
    Frame();
    ASSERT_TRUE(m_loop->IsCurrentEvent("sound", "long"));
    m_manager->StopByName("short");
    Frame();
    EXPECT_TRUE(m_loop->IsCurrentEvent("sound", "long")) << "another sound's stop";
    m_manager->StopByName("long");
    EXPECT_FALSE(m_loop->IsBusy());
    EXPECT_EQ(m_manager->GetSoundReportCount(), 0) << "a stop is no natural end";
}

// A "fade in this" after "sound" runs inside the report, in the middle of the manager's
// pass over its sounds: sounds started there (the list grows) and stopped there (a
// later slot empties) leave the pass sound, and the new ones play and end normally.
// Seven, so that with the sound that ended, the loop and the one waited for the group
// holds its ten.
constexpr int kStartedInReport = 7;

class SoundChangingObject : public CGameObject {
public:
    void FadeIn(CEventListener* waiter) override
    {
        for (int i = 0; i < kStartedInReport; ++i)
            started += g_SoundManager->Play("sounds\\short.ogg", 0, false, false, true) ? 1 : 0;
        g_SoundManager->StopByName("drone");
        if (waiter)
            waiter->CompleteEventFrom(static_cast<CGameObject*>(this), "fade");
    }
    int started = 0;
};

TEST_F(ScriptSoundTest, AnswerToTheReportMayStartAndStopSoundsDuringThePass)
{
    SoundChangingObject object;
    m_loop->AddEvents("sounda long, sound short, fade in this", &object);
    Frame();
    Frame();
    ASSERT_TRUE(m_loop->IsCurrentEvent("sound", "short"));
    ASSERT_TRUE(m_manager->Play("sounds\\drone.ogg", 0, false, true, false)); // after the short one
    FramesUntilSoundCompletes(10 * Heard(kShortFrames));
    EXPECT_FALSE(m_loop->IsBusy());
    EXPECT_EQ(object.started, kStartedInReport);
    EXPECT_FALSE(m_manager->IsPlaying("sounds\\drone.ogg"));
    EXPECT_EQ(m_manager->GetGroupCount(0), kStartedInReport + 1) << "and the long one";
    const int reports = m_manager->GetSoundReportCount();
    for (long i = 0; i < 2 * Heard(kShortFrames) / kFrameBlock; ++i)
        Frame();
    EXPECT_EQ(m_manager->GetGroupCount(0), 1);
    EXPECT_TRUE(m_manager->IsPlaying("sounds\\long.ogg"));
    EXPECT_EQ(m_manager->GetSoundReportCount() - reports, kStartedInReport);
}

// A sound that cannot start never holds the queue; "sounda" of one goes on as well.
TEST_F(ScriptSoundTest, SoundThatCannotStartCompletesAtOnce)
{
    testing::internal::CaptureStderr();
    m_loop->AddEvents("sound nosuch, sounda nosuch, sound long", nullptr);
    Frame();
    Frame();
    Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m_loop->IsCurrentEvent("sound", "long"));
}

} // namespace
} // namespace sound_test

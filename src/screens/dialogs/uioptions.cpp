// The options screen (see uioptions.h). The music volume drives sound group 1, the
// sound volume group 0 (and with it the movie, spare and ambient groups).
#include "screens/dialogs/uioptions.h"

#include <algorithm>

#include "base/shellcalls.h"
#include "base/shellstate.h"
#include "files/helpers.h"
#include "objects/objsprite.h"
#include "scene/scene.h"
#include "script/eventloop.h"
#include "sound/soundmanager.h"
#include "state/gamestate.h"

namespace {

constexpr const char* kSliderPicture = "scenes\\ui\\art\\slider.png";
constexpr const char* kCheckPicture = "scenes\\ui\\art\\check.png";
constexpr const char* kPreviewSound = "sounds\\tutorial.ogg";
constexpr int kSoundGroup = 0;
constexpr int kMusicGroup = 1;
constexpr int32_t kCheckLeft = 6; // the check mark's corner from its box's
constexpr int32_t kCheckTop = -5;
constexpr int32_t kSliderTop = -3;

// Without an event loop the queue counts as busy, so OnChar then ignores the keys.
bool QueueIdle()
{
    return g_EventLoop && !g_EventLoop->IsBusy();
}

// An object the scene does not have gives a default Rect, so Open needs no null checks of its own.
Rect HitRectOf(CGameObject* object)
{
    return object ? object->m_hitRect : Rect{};
}

} // namespace

CUiOptions::CUiOptions() = default;

CUiOptions::~CUiOptions()
{
    if (dragging != kDragNone)
        ReleaseMouse();
}

void CUiOptions::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    slider = std::make_unique<CObjSprite>();
    slider->Load(kSliderPicture);
    check = std::make_unique<CObjSprite>();
    check->Load(kCheckPicture);
    if (scene) {
        fullScreenBox = HitRectOf(scene->FindObjectByName("hs_fullscreen", 0));
        cursorBox = HitRectOf(scene->FindObjectByName("hs_cursor", 0));
        soundTrack = HitRectOf(scene->FindObject("options_back", 0, 0));
    }
    // The music track is the sound track moved down, with the same left edge and width, so one
    // step serves both. A width of 205 gives a step of 20, and full volume then stands 200 pixels
    // from the left edge.
    musicTrack = soundTrack.Moved(0, kMusicTrackBelow);
    // A track narrower than ten pixels has no steps: its slider is never dragged.
    step = static_cast<int16_t>(std::clamp<int64_t>(soundTrack.Width() / kVolumeSteps, 0, INT16_MAX));
}

int32_t CUiOptions::SliderX(const Rect& track, int volume) const
{
    // With the track's left at 100 and a step of 20, volume 7 gives 240.
    return Rect::Offset(track.left, int64_t(step) * volume);
}

// With nothing held this gives the sound track too, so callers check dragging first.
const Rect& CUiOptions::DraggedTrack() const
{
    return dragging == kDragMusic ? musicTrack : soundTrack;
}

int16_t CUiOptions::SnapToMouse() const
{
    const Rect& track = DraggedTrack();
    int32_t position = track.left;
    // Each pass moves one step right if the mouse is past the middle of that step; after the first
    // pass that does not move, the rest change nothing. With left 100 and step 20, a mouse at 131
    // passes 110 and 130 but not 150, giving 140, while 130 gives 120. A mouse beyond either end
    // stops at volume 0 or 10.
    for (int i = 0; i < kVolumeSteps; ++i) {
        if (MouseX > static_cast<float>(Rect::Offset(position, step / 2)))
            position = Rect::Offset(position, step);
    }
    return static_cast<int16_t>(position);
}

void CUiOptions::ApplyDrag()
{
    // A step of 0 must be turned away here, since the value below is divided by it.
    if (dragging == kDragNone || step <= 0 || !g_GameState)
        return;
    // The reverse of SliderX: position 140 on a track from 100 with step 20 is value 2, a group
    // volume of 0.2. The clamp keeps the value within 0 to 10, so it fits the option's byte.
    const int value =
        static_cast<int>(std::clamp<int64_t>((int64_t(dragPosition) - DraggedTrack().left) / step, 0, kVolumeSteps));
    OptionsBlock& options = g_GameState->options;
    if (dragging == kDragMusic)
        options.musicVolume = static_cast<uint8_t>(value);
    else
        options.soundVolume = static_cast<uint8_t>(value);
    if (g_SoundManager)
        g_SoundManager->SetGroupVolume(dragging == kDragMusic ? kMusicGroup : kSoundGroup,
                                       static_cast<float>(value) / kVolumeSteps);
}

void CUiOptions::Update(float dt)
{
    CPuzzle::Update(dt);
    if (dragging == kDragNone)
        return;
    // Snapping comes first because ApplyDrag works from dragPosition, not from the mouse.
    dragPosition = SnapToMouse();
    ApplyDrag();
}

void CUiOptions::DrawOver()
{
    if (!scene || !g_GameState)
        return;
    const int alpha = scene->GetAlpha();
    const OptionsBlock& options = g_GameState->options;
    if (check && check->HasImage()) {
        const struct {
            bool on;
            const Rect& box;
        } boxes[] = {{options.fullScreen != 0, fullScreenBox}, {options.customCursor != 0, cursorBox}};
        for (const auto& box : boxes) {
            if (box.on)
                check->DrawAt(static_cast<float>(Rect::Offset(box.box.left, kCheckLeft)),
                              static_cast<float>(Rect::Offset(box.box.top, kCheckTop)), 0.0f, alpha, 0.0f);
        }
    }
    if (slider && slider->HasImage()) {
        const struct {
            int16_t drag;
            const Rect& track;
            int volume;
        } sliders[] = {{kDragMusic, musicTrack, options.musicVolume}, {kDragSound, soundTrack, options.soundVolume}};
        for (const auto& s : sliders) {
            // The held slider is drawn where the drag has it, the other one from its stored
            // volume.
            const int32_t centre = dragging == s.drag ? dragPosition : SliderX(s.track, s.volume);
            // The position is the slider's centre, so the picture starts half its width to the
            // left: centre 140 and width 30 draw it at 125.
            slider->DrawAt(static_cast<float>(Rect::Offset(centre, -(slider->m_width / 2))),
                           static_cast<float>(Rect::Offset(s.track.top, kSliderTop)), 0.0f, alpha, 0.0f);
        }
    }
}

void CUiOptions::OnMouseDown(int16_t x, int16_t y)
{
    if (!g_GameState)
        return;
    OptionsBlock& options = g_GameState->options;
    if (fullScreenBox.Contains(x, y)) {
        // Full screen on a desktop that has no room for the window stays full screen.
        if (!options.fullScreen || (DesktopWidth > 1024 && DesktopHeight > 768)) {
            ToggleFullscreen();
        } else if (g_EventLoop) {
            // Reached only from full screen, when either side of the desktop is too small: 1280 by
            // 768 fails on its height.
            g_EventLoop->AddEvents("scene open ui_ok resolution1", nullptr);
        }
    }
    if (cursorBox.Contains(x, y)) {
        options.customCursor = options.customCursor ? 0 : 1;
        // The system cursor comes or goes now, not at the next mouse move.
        UpdateCursor();
    }
    // A second press during a drag does not switch sliders, though the check boxes above still
    // answer it.
    if (dragging != kDragNone || step <= 0)
        return;
    // At volume 0 or 10 half the slider hangs over the track's end; widening the track by that
    // half lets it be grabbed there too.
    const int32_t half = slider ? slider->m_width / 2 : 0;
    if (soundTrack.Grown(half, 0).Contains(x, y))
        dragging = kDragSound;
    else if (musicTrack.Grown(half, 0).Contains(x, y))
        dragging = kDragMusic;
    if (dragging == kDragNone)
        return;
    // Until the next frame follows the mouse, the slider stays where it stood.
    dragPosition = static_cast<int16_t>(
        SliderX(DraggedTrack(), dragging == kDragMusic ? options.musicVolume : options.soundVolume));
    // Paired with the ReleaseMouse in EndDrag, or in the destructor if the screen goes first.
    CaptureMouse();
}

void CUiOptions::EndDrag()
{
    // Once this is cleared, the destructor does not release the mouse a second time.
    dragging = kDragNone;
    ReleaseMouse();
}

void CUiOptions::OnMouseUp(int16_t, int16_t)
{
    if (dragging == kDragNone)
        return;
    // This uses the position of the last Update, so a press and release between two frames leaves
    // a volume of 0 to 10 unchanged. It must run before EndDrag clears dragging, and before the
    // preview, which is then heard at the new volume.
    ApplyDrag();
    if (dragging == kDragSound && g_SoundManager)
        g_SoundManager->Play(kPreviewSound, kSoundGroup, false, false, true);
    EndDrag();
}

void CUiOptions::OnChar(int character)
{
    if (!QueueIdle())
        return;
    // Going through OnAction makes the keys save the options just as "done" does.
    if (character == 27 || character == 13)
        OnAction("done", "");
}

void CUiOptions::OnLostDevice()
{
    // Both pictures are null until Open creates them.
    if (slider)
        slider->OnLostDevice();
    if (check)
        check->OnLostDevice();
}

void CUiOptions::OnResetDevice()
{
    if (slider)
        slider->OnResetDevice();
    if (check)
        check->OnResetDevice();
}

void CUiOptions::OnAction(const char* word, const char*)
{
    if (!word || !EqualsNoCase(word, "done"))
        return;
    // A failed save is told by the game state; the options stay in effect in memory.
    if (g_GameState)
        g_GameState->SaveOptions();
    if (g_EventLoop)
        g_EventLoop->AddEvents("scene close", nullptr);
}

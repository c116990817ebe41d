// The letter screens' pictures and slots (see letterscreen.h).
#include "screens/puzzles/letterscreen.h"

#include <string>

#include "files/random.h"
#include "scene/scene.h"
#include "screens/puzzles/puzzleglue.h"

// Loads a sprite for each letter, copies the slot objects' hit rectangles and draws from both.
// BuildLetters must run before DrawLetterInSlot, whose range check uses m_slotCount while the
// rectangle list is still empty. Since the rectangles are copies, a slot object that moves later
// has no effect until they are built again.
void CLetterScreen::BuildLetters()
{
    for (int i = 0; i < kLetterCount; ++i) {
        const std::string path = std::string("scenes\\puz\\cave\\") + static_cast<char>('a' + i) + ".png";
        m_letters[i] = std::make_unique<CObjSprite>();
        m_letters[i]->Load(path.c_str());
    }
    // Each slot starts empty, so one whose object is not found is skipped when drawing.
    m_rects.assign(static_cast<size_t>(m_slotCount), Rect{});
    CPieceFinder find(*this);
    for (int slot = 0; slot < m_slotCount; ++slot) {
        const std::string slotName = "slot" + std::to_string(slot);
        if (CGameObject* object = find.ByName(slotName.c_str()))
            m_rects[slot] = object->m_hitRect;
    }
}

void CLetterScreen::Reload()
{
    BuildLetters();
}

void CLetterScreen::OnLostDevice()
{
    for (const std::unique_ptr<CObjSprite>& letter : m_letters) {
        if (letter)
            letter->OnLostDevice();
    }
}

void CLetterScreen::OnResetDevice()
{
    for (const std::unique_ptr<CObjSprite>& letter : m_letters) {
        if (letter)
            letter->OnResetDevice();
    }
}

void CLetterScreen::DrawLetter(char letter, float x, float y, float scale, int alpha)
{
    // The range tests come first because they guard the array index; the '\0' of an invalid wheel
    // ends here.
    if (letter < 'a' || letter > 'z' || !m_letters[letter - 'a'])
        return;
    CObjSprite& sprite = *m_letters[letter - 'a'];
    // One sprite serves every slot showing its letter, so the scale is set for this draw and then
    // put back to 1.
    sprite.m_scale.x = sprite.m_scale.y = scale;
    sprite.DrawAt(x, y, 0.0f, alpha, 0.0f);
    sprite.m_scale.x = sprite.m_scale.y = 1.0f;
}

void CLetterScreen::DrawLetterInSlot(char letter, int slot, int alpha)
{
    if (slot < 0 || slot >= m_slotCount || m_rects[slot].IsEmpty())
        return;
    const Rect& rect = m_rects[slot];
    // A rectangle 100 wide at left 200 puts the letter at 200 + 36 / 2 = 218.
    const int64_t x = rect.left + (rect.Width() - kLetterSide) / 2;
    const int64_t y = rect.top + (rect.Height() - kLetterSide) / 2;
    DrawLetter(letter, static_cast<float>(x), static_cast<float>(y), 1.0f, alpha);
}

void CLetterScreen::PlayWriteSound()
{
    static const char* const kWriteSounds[] = {"sounds\\write1.ogg", "sounds\\write2.ogg", "sounds\\write3.ogg"};
    PlayPuzzleSound(kWriteSounds[GameRandom() % 3]);
}

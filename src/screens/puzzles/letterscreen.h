// What the two letter screens share: 26 letter pictures of their own, loaded from
// "scenes\puz\cave\a.png" to "z.png", and the hit rectangles of their scene's objects
// named "slot0", "slot1" ..., in which they draw one letter each, a 64 by 64 picture
// centred, faded with the scene.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/rect.h"
#include "objects/objsprite.h"
#include "scene/puzzle.h"

constexpr int kLetterCount = 26;
constexpr int kLetterSide = 64;

class CLetterScreen : public CPuzzle {
public:
    void OnLostDevice() override;
    void OnResetDevice() override;
    // Rebuilds the pictures and the rectangles (nothing calls it).
    void Reload() override;

protected:
    explicit CLetterScreen(int slotCount) : m_slotCount(slotCount) {}

    // Loads the pictures and copies the rectangles from the screen's scene.
    void BuildLetters();
    // The slot's rectangle; empty for a slot the scene lacks.
    const Rect& SlotRect(int slot) const { return m_rects[slot]; }
    // The picture of a letter 'a' to 'z' (null for another character or one that did
    // not load), drawn with its top-left at (x, y) at the scale, with the alpha.
    void DrawLetter(char letter, float x, float y, float scale, int alpha);
    // Centred in the slot's rectangle, at scale 1.
    void DrawLetterInSlot(char letter, int slot, int alpha);
    // One of the three writing sounds, at random.
    static void PlayWriteSound();

private:
    int m_slotCount;
    std::array<std::unique_ptr<CObjSprite>, kLetterCount> m_letters;
    std::vector<Rect> m_rects;
};

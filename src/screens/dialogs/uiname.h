// The "ui_name" screen: a new player's name typed into a box with a blinking caret.
// Opened by the profile screen's "new", it hands the name back as one "action player
// NAME" command once it has closed; opened with the parameter "first" by the main
// menu when no player exists, it names the current profile itself and cannot be
// left without a name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/rect.h"
#include "scene/puzzle.h"

class CObjSprite;

constexpr int kNameLimit = 15;          // characters a profile's name holds
constexpr float kCaretBlink = 0.33f;    // seconds between the caret's flips

class CUiName : public CPuzzle {
public:
    CUiName();
    ~CUiName() override;

    // The caret's blink.
    void Update(float dt) override;
    // The name and the caret.
    void DrawOver() override;
    // Typing, Backspace, Enter ("ok") and Esc ("cancel"), only while the queue is idle.
    void OnChar(int character) override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    // "ok" (the name without a blank at its end) and "cancel".
    void OnAction(const char* word, const char* argument) override;
    // "ok" holds once a name is typed; "cancel" unless a first player is being named.
    bool TestAction(const char* word, const char* argument) override;
    // The text box from "name_back" (the dialogs' centred box when it has no usable
    // rectangle), and the caret.
    void Open(const char* name, CScene* owner) override;

    // Letters and digits, and a blank after a character that is not a blank. The
    // character is the whole code, so none outside the code page's 8 bits can pass as
    // another one.
    bool IsAllowedChar(int character) const;
    // Where the caret is drawn (its top-left corner), from the box, the caret's size
    // and the name's width.
    void CaretPosition(int* x, int* y) const;
    // The scene was opened with "first".
    bool IsFirst() const;

    std::string nameText; // at most 15 characters
    Rect textBox;
    std::unique_ptr<CObjSprite> caret;
    float blinkTimer = 0.0f;
    bool caretShown = false;

private:
    int NameWidth() const;
};

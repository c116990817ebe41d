// The conversation box and the movie subtitles. In conversation mode it shows one row
// of the conversation table at a time: with the speaker's portrait over the dialogue
// bar, or, when the first speaker is the narrator ("constable"), a single line in a
// shaded box at the top; lines may have voice lines, and advance by a click, at the
// end of their voice, or after a while for the narrator. The end reports "conv" to the
// event loop. In subtitle mode (one box per subtitled movie) rows appear and leave at
// their start and end times along the movie's clock, without portraits or voices.
// The first box built in conversation mode becomes the main conversation box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/rect.h"
#include "base/conversation.h"
#include "ui/textmanager.h"

class CObjSprite;

// States of a line's text (and of the previous line's text and portrait).
enum DialogueLineState : int16_t {
    kLineNone = 0,
    kLineShown = 1,
    kLineFadingIn = 2,
    kLineFadingOut = 3,
};

class CDialogue {
public:
    explicit CDialogue(bool subtitleMode);
    virtual ~CDialogue();
    CDialogue(const CDialogue&) = delete;
    CDialogue& operator=(const CDialogue&) = delete;

    // Shows the conversation from its first row (line -1; for names containing "gen_",
    // one of rows 1 to 3 at random) or from row `line`, counted from 1 in table order.
    // False when the conversation has no such row: nothing is shown and nothing will be
    // reported, so the caller ends at once.
    bool StartConversation(const char* name, int line);
    void Update(float dt);
    void Render();
    // From the event loop's click hook: a shown line moves on (a fading one ignores it).
    void OnMouseDown(int x, int y);
    void OnLostDevice();
    void OnResetDevice();

    bool IsSubtitleMode() const { return m_subtitleMode; }
    // A conversation with portraits is on (the inventory bar stands still meanwhile).
    bool IsShownWithPortrait() const { return showing && m_portraitMode; }
    int16_t GetLineState() const { return m_lineState; }
    // The shown row's position among the conversation's rows, from 0.
    int GetLineCounter() const { return m_lineCounter; }
    const Rect& GetTextBox() const { return m_textBox; }
    // The voice line playing for the current line; empty when none.
    const std::string& GetVoicePath() const { return m_voicePath; }
    float GetSubtitleClock() const { return m_subtitleClock; }

    const ConvLine* line = nullptr; // the row being shown, null when idle
    bool showing = false;           // a conversation is on

private:
    // The row of this conversation at a position (from 0), or null.
    const ConvLine* FindRow(int position) const;
    CObjSprite* GetPortrait(const std::string& speaker);
    void ShowLine(const ConvLine* row);
    void NextLine();
    void Close();
    void End();
    void UpdateFades(float dt);
    void DrawPortraits(int alpha);
    void ClearPortraits();
    // Starts the current line's voice, unless the sound is off or this box shows subtitles.
    void StartVoice();
    void StopVoice();

    // The rows of the conversation being shown, copied when it starts, so that the
    // tables may be read again meanwhile (a movie's subtitles outlive a "node").
    std::vector<ConvLine> m_rows;
    const ConvLine* m_previousLine = nullptr;
    Rect m_textBox;
    std::string m_speaker;
    CObjSprite* m_portrait = nullptr; // into m_portraits
    int16_t m_lineState = kLineNone;
    float m_lineProgress = 0.0f;
    std::string m_previousSpeaker;
    CObjSprite* m_previousPortrait = nullptr; // into m_portraits
    int16_t m_previousState = kLineNone;
    float m_previousProgress = 0.0f;
    std::vector<std::unique_ptr<CObjSprite>> m_portraits;
    int m_lineCounter = 0;
    std::string m_conversation;
    std::string m_voicePath;
    float m_narratorTimer = 0.0f;
    bool m_portraitMode = false;
    std::unique_ptr<CObjSprite> m_bar;
    bool m_subtitleMode = false;
    float m_subtitleClock = 0.0f;
    CTextManager m_text;
};

extern CDialogue* g_Dialogue;

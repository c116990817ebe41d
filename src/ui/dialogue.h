// The conversation box and the movie subtitles; the first instance in conversation
// mode is the main conversation box. (Not built yet: the calls the shell and the
// script engine make.)
#pragma once

struct ConvLine;

class CDialogue {
public:
    explicit CDialogue(int mode);
    virtual ~CDialogue();
    CDialogue(const CDialogue&) = delete;
    CDialogue& operator=(const CDialogue&) = delete;

    void Update(float dt);
    void Render();
    void OnLostDevice();
    void OnResetDevice();

    // Line -1 is the first row (a random one of rows 1-3 for "gen_" names). True when
    // a line is shown; the box then reports "conv" when the conversation ends.
    bool StartConversation(const char* name, int line);
    void OnMouseDown(int x, int y);

    const ConvLine* line = nullptr; // the row being shown, null when idle
    bool showing = false;           // a conversation is on
    bool portraitMode = false;      // its first speaker is not the narrator
};

extern CDialogue* g_Dialogue;

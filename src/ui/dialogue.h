// The conversation box and the movie subtitles; the first instance in conversation
// mode is the main conversation box. (Not built yet: the shell's calls only.)
#pragma once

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
};

extern CDialogue* g_Dialogue;

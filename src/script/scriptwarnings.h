// Warnings about script and condition text that names what the data lacks (a command
// word, an event, a tag, a condition keyword) or leaves a condition open. Each is told
// once per script, so that a condition evaluated every frame, or a script run again by
// the next click, tells nothing new. The script is the innermost text being read: a
// command list while it is added, a command while it runs, a condition while it is
// evaluated.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Marks the text being read for the life of the object.
class CScriptText {
public:
    // kind says what the text is ("script", "condition").
    CScriptText(const char* kind, std::string_view text);
    ~CScriptText();
    CScriptText(const CScriptText&) = delete;
    CScriptText& operator=(const CScriptText&) = delete;

private:
    friend void WarnInScript(const std::string& problem);
    const CScriptText* m_outer;
    const char* m_kind;
    std::string_view m_text;
};

// While one lives, nothing is told: the engine's own conditions (the journal map's
// markers) name tags that a game may leave out on purpose, reading them as absent.
class CQuietScript {
public:
    CQuietScript();
    ~CQuietScript();
    CQuietScript(const CQuietScript&) = delete;
    CQuietScript& operator=(const CQuietScript&) = delete;
};

// One line on stderr, "warning: KIND \"TEXT\": PROBLEM", the first time the innermost
// text tells that problem ("warning: PROBLEM" once, outside any text). The latest
// problems told are remembered, this many of them.
inline constexpr size_t kRememberedScriptWarnings = 4096;
void WarnInScript(const std::string& problem);

// The one channel of the engine's warnings and debug notes. Every folder reports
// through it: a warning is one line "warning: <text>" on standard error, as the
// player and the tools have always seen it (the area is not written: it names the
// subsystem for a capture and for choosing debug notes). Debug notes are off unless
// MARROWICK_DEBUG asks for them ("1" for every area, or a comma list of area names);
// each is one line "debug: <area>: <text>". A capture, made by a test or by a part
// that must hold warnings back and tell them later, takes the lines of its thread
// instead of standard error while it lives. No project includes, so backend may use it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class WarnArea {
    kFiles,        // loose files, data streams, the file cache's own work
    kArchive,      // the data archives
    kGraphics,     // images, textures, the display
    kFont,         // font files, faces and atlases
    kAudio,        // the audio device
    kVideo,        // video files and their decoding
    kSound,        // sounds the game plays
    kState,        // options and profiles on disk
    kObject,       // scene objects and their records
    kScene,        // scenes, scene files, puzzle screens' base
    kMovie,        // movies
    kScript,       // the script, its conditions and the node tables
    kInterface,    // the interface and its texts, tips
    kConversation, // the conversation box
    kInventory,    // the inventory bar
    kScreen,       // the screens (puzzles, lists, dialogs)
    kApp,          // start-up and the frame loop; the last
};

// The area's short name ("sound", "scene"); as MARROWICK_DEBUG names it.
const char* WarnAreaName(WarnArea area);

__attribute__((format(printf, 2, 3))) void Warn(WarnArea area, const char* format, ...);
// A debug note: formatted and told only when its area's notes are on.
__attribute__((format(printf, 2, 3))) void DebugNote(WarnArea area, const char* format, ...);
bool DebugNotesOn(WarnArea area);
// Chooses the areas whose notes are told, as MARROWICK_DEBUG does ("1" or "all": every
// area; names separated by commas; null, "" or "0": none). Unknown names are passed over.
// The environment is read once, before the first note, unless this was called first.
void SetDebugAreas(const char* spec);

struct WarningRecord {
    WarnArea area;
    bool debug = false;
    std::string text; // the line without its "warning: " or "debug: area: " and newline
};

// The line a record makes on standard error, newline included.
std::string WarningLine(const WarningRecord& record);
// Tells a record again (a warning held back and told later), through whatever capture
// is current now.
void Retell(const WarningRecord& record);

// While it lives, what the thread that made it warns is kept here (and, when asked,
// written to standard error as well); captures nest, the innermost one taking the
// lines. Other threads' warnings are not seen.
class CWarningCapture {
public:
    enum class Echo { kNo, kStderr };
    explicit CWarningCapture(Echo echo = Echo::kNo);
    ~CWarningCapture();
    CWarningCapture(const CWarningCapture&) = delete;
    CWarningCapture& operator=(const CWarningCapture&) = delete;

    const std::vector<WarningRecord>& Records() const { return m_records; }
    // The texts of the warnings (debug notes left out), in order.
    std::vector<std::string> Warnings() const;
    // The texts of one area's warnings, in order.
    std::vector<std::string> Warnings(WarnArea area) const;
    // The lines as standard error would have had them, debug notes included.
    std::string Lines() const;
    // True when a warning's text contains part.
    bool Warned(std::string_view part) const;
    // The records so far, leaving none.
    std::vector<WarningRecord> Take();

private:
    friend void DeliverWarning(WarningRecord record);
    CWarningCapture* m_outer;
    Echo m_echo;
    std::vector<WarningRecord> m_records;
};

// The warning channel (see warning.h). A line goes out with a single write, so lines
// of different threads never interleave, and a thread's own standard error (a worker
// that keeps its messages for the main thread) takes it whole.
#include "base/warning.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct AreaName {
    WarnArea area;
    const char* name;
};

// Each enumerator needs one row here. The names must be lower case, because SameName folds only
// the text it is given, not the table's side.
constexpr AreaName kAreaNames[] = {
    {WarnArea::kFiles, "files"},         {WarnArea::kArchive, "archive"},
    {WarnArea::kGraphics, "graphics"},   {WarnArea::kFont, "font"},
    {WarnArea::kAudio, "audio"},         {WarnArea::kVideo, "video"},
    {WarnArea::kSound, "sound"},         {WarnArea::kState, "state"},
    {WarnArea::kObject, "object"},       {WarnArea::kScene, "scene"},
    {WarnArea::kMovie, "movie"},         {WarnArea::kScript, "script"},
    {WarnArea::kInterface, "interface"}, {WarnArea::kConversation, "conversation"},
    {WarnArea::kInventory, "inventory"}, {WarnArea::kScreen, "screen"},
    {WarnArea::kApp, "app"},
};

// One bit per table row: 17 rows give (1 << 17) - 1 = 0x1FFFF, bits 0 to 16. This agrees with Bit
// only while the enumerators run from 0 without gaps and each has its row.
constexpr uint32_t kEveryArea = (1u << (sizeof kAreaNames / sizeof kAreaNames[0])) - 1;

// Head of this thread's chain of living captures, linked through m_outer. It owns nothing; the
// captures set and restore it themselves.
thread_local CWarningCapture* t_innermost = nullptr;

std::atomic<bool> g_debugChosen{false};
std::atomic<uint32_t> g_debugAreas{0};
std::once_flag g_debugFromEnvironment;

uint32_t Bit(WarnArea area)
{
    return 1u << static_cast<unsigned>(area);
}

// ASCII case is folded in a only, so b must already be lower case. No locale is involved.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

// Turns a list into a bit mask: "sound, Scene" gives bit 6 and bit 9, 0x240. "all" and "1" count
// only as the whole text; inside a list they match no row and add nothing, as "0" does.
uint32_t ParseAreas(const char* spec)
{
    if (!spec)
        return 0;
    const std::string_view text(spec);
    if (text == "1" || SameName(text, "all"))
        return kEveryArea;
    uint32_t areas = 0;
    size_t start = 0;
    // The <= lets an empty text or one ending in a comma take a last pass with an empty name,
    // which matches no row. The step to end + 1 then passes the size and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view name = text.substr(start, end - start);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        for (const AreaName& entry : kAreaNames) {
            if (SameName(name, entry.name))
                areas |= Bit(entry.area);
        }
        start = end + 1;
    }
    return areas;
}

// The environment is parsed at most once, at the first question about any area, and not at all if
// SetDebugAreas has chosen by then.
uint32_t DebugAreas()
{
    std::call_once(g_debugFromEnvironment, [] {
        if (!g_debugChosen)
            g_debugAreas = ParseAreas(std::getenv("MARROWICK_DEBUG"));
    });
    return g_debugAreas;
}

std::string Format(const char* format, va_list values)
{
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and values stays fresh
    // for a second pass.
    va_copy(copy, values);
    char small[512];
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    // length leaves out the terminator, so 511 characters still fit and 512 take the longer way.
    if (static_cast<size_t>(length) < sizeof small)
        return std::string(small, static_cast<size_t>(length));
    std::string text(static_cast<size_t>(length), '\0');
    // The extra one is room for the terminator, which lands on the string's own closing null.
    std::vsnprintf(text.data(), text.size() + 1, format, values);
    return text;
}

void WriteLine(const WarningRecord& record)
{
    const std::string line = WarningLine(record);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

void DeliverWarning(WarningRecord record)
{
    // One line each: a text that ends its own line does not make an empty one.
    while (!record.text.empty() && record.text.back() == '\n')
        record.text.pop_back();
    CWarningCapture* capture = t_innermost;
    if (!capture || capture->m_echo == CWarningCapture::Echo::kStderr)
        WriteLine(record);
    // This comes after the echo because the move empties the record. An outer capture gets no
    // copy.
    if (capture)
        capture->m_records.push_back(std::move(record));
}

const char* WarnAreaName(WarnArea area)
{
    for (const AreaName& entry : kAreaNames) {
        if (entry.area == area)
            return entry.name;
    }
    return "?";
}

void Warn(WarnArea area, const char* format, ...)
{
    va_list values;
    va_start(values, format);
    WarningRecord record{area, false, Format(format, values)};
    va_end(values);
    DeliverWarning(std::move(record));
}

void DebugNote(WarnArea area, const char* format, ...)
{
    // Tested before formatting, so a silent note costs no text, though the caller's arguments are
    // still evaluated.
    if (!DebugNotesOn(area))
        return;
    va_list values;
    va_start(values, format);
    WarningRecord record{area, true, Format(format, values)};
    va_end(values);
    DeliverWarning(std::move(record));
}

bool DebugNotesOn(WarnArea area)
{
    return (DebugAreas() & Bit(area)) != 0;
}

void SetDebugAreas(const char* spec)
{
    // The flag keeps a later first call of DebugAreas from overwriting this choice with the
    // environment's. If the environment was already read, the new mask simply replaces it.
    g_debugChosen = true;
    g_debugAreas = ParseAreas(spec);
}

std::string WarningLine(const WarningRecord& record)
{
    std::string line = record.debug ? std::string("debug: ") + WarnAreaName(record.area) + ": " : "warning: ";
    line += record.text;
    line += '\n';
    return line;
}

// The area's switch is not asked again, so a held debug note is told even if its notes are now
// off. While a capture is current the record is added to that capture, so don't call this while
// looping over the same capture's Records().
void Retell(const WarningRecord& record)
{
    DeliverWarning(record);
}

CWarningCapture::CWarningCapture(Echo echo) : m_outer(t_innermost), m_echo(echo)
{
    t_innermost = this;
}

// Captures must end in the reverse order of their making, on the thread that made them, or the
// head would point at the wrong one. Records not taken by now are dropped, not passed outward.
CWarningCapture::~CWarningCapture()
{
    t_innermost = m_outer;
}

std::vector<std::string> CWarningCapture::Warnings() const
{
    std::vector<std::string> texts;
    for (const WarningRecord& record : m_records) {
        if (!record.debug)
            texts.push_back(record.text);
    }
    return texts;
}

std::vector<std::string> CWarningCapture::Warnings(WarnArea area) const
{
    std::vector<std::string> texts;
    for (const WarningRecord& record : m_records) {
        if (!record.debug && record.area == area)
            texts.push_back(record.text);
    }
    return texts;
}

std::string CWarningCapture::Lines() const
{
    std::string lines;
    for (const WarningRecord& record : m_records)
        lines += WarningLine(record);
    return lines;
}

bool CWarningCapture::Warned(std::string_view part) const
{
    for (const WarningRecord& record : m_records) {
        if (!record.debug && record.text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// The swap hands over the records without copying them; the capture stays current and goes on
// collecting from empty.
std::vector<WarningRecord> CWarningCapture::Take()
{
    std::vector<WarningRecord> records;
    records.swap(m_records);
    return records;
}

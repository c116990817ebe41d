// The help screen (see uihelp.h). An entry whose text does not fit below the entries
// already on a page opens the next page; an entry that does not fit an empty page
// stays on it (a page is never left empty), and every page keeps the same gap between
// its entries, so the layout counts what the drawing does.
#include "screens/dialogs/uihelp.h"

#include "base/warning.h"
#include "files/helpers.h"
#include "files/texttable.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "screens/dialogs/dialogsupport.h"
#include "script/nodedata.h"
#include "ui/interface.h"

namespace {

// Picks a help topic from the scenes now open, reads that topic's rows into entries that each
// carry a page number and measured heights, and draws the current page from those stored heights.
// Turning a page only moves currentPage; nothing is read or measured again until the next
// LoadTopic, which also sets the pageCount that the page buttons depend on.
constexpr int kTitleFont = 3;
constexpr int kBodyFont = 2;
constexpr uint32_t kHelpColour = 0xC0FFFFFF;
constexpr int kKeyEscape = 27;

int MeasureHeight(int font, const Rect& box, const std::string& text)
{
    int height = 0;
    // An empty text measures 0, so a row without a body adds no height.
    if (g_Interface && !text.empty())
        g_Interface->MeasureTextBox(font, box, text, nullptr, &height, kDialogTextMark);
    return height;
}

} // namespace

CUiHelp::~CUiHelp() = default;

std::string CUiHelp::SituationTopic()
{
    CScene* top = g_SceneManager ? g_SceneManager->GetTopVisibleScene() : nullptr;
    if (!top || !top->screen)
        return "default";
    return top->screen->findTheObjects ? "hogs" : top->screen->name;
}

void CUiHelp::Open(const char* name, CScene* owner)
{
    CPuzzle::Open(name, owner);
    helpBox = FindDialogBox(scene, "help_back");
    // Needs helpBox already set: the texts are measured in it, and its top and bottom decide the
    // page breaks.
    LoadTopic(SituationTopic());
    if (scene)
        scene->RefreshObjects();
}

void CUiHelp::LoadTopic(const std::string& topic)
{
    // Reset before the file is opened, so that a missing file leaves one page without entries, not
    // the previous topic's.
    entries.clear();
    currentPage = 0;
    pageCount = 1;
    CDataStream* file = OpenTextFile(kHelpFile);
    if (!file)
        return;
    int y = helpBox.top;
    bool pageEmpty = true;
    std::string lastTitle;
    char line[kNodeLineSize];
    std::vector<std::string> raw;
    int row = 0;
    while (ReadTextLine(line, sizeof line, file)) {
        ++row;
        // Cells at tabs; the bodies are longer than the token splitter keeps.
        SplitNodeCells(line, raw);
        // A row without cells ends the reading; later rows are not looked at.
        if (raw.empty())
            break;
        std::string cells[3];
        for (size_t i = 0; i < raw.size() && i < 3; ++i)
            CopyUnquoted(cells[i], raw[i].c_str());
        if (!EqualsNoCase(cells[0], topic))
            continue;
        if (raw.size() < 2) {
            Warn(WarnArea::kScreen, "%s row %d: topic \"%s\" without a title; skipped", kHelpFile, row,
                 cells[0].c_str());
            continue;
        }
        HelpEntry entry;
        entry.title = cells[1];
        entry.body = cells[2];
        // A page break does not clear lastTitle, so a title that continues on the next page is not
        // shown again there.
        entry.showTitle = lastTitle.empty() || !EqualsNoCase(lastTitle, entry.title);
        if (entry.showTitle) {
            lastTitle = entry.title;
            entry.titleHeight = MeasureHeight(kTitleFont, helpBox, entry.title);
        }
        entry.bodyHeight = MeasureHeight(kBodyFont, helpBox, entry.body);
        const int height = entry.titleHeight + entry.bodyHeight;
        if (!pageEmpty) {
            // In a box from 284 to 484, entries 90, 80 and 40 high go like this: the first ends at
            // 374, the second at 374 + 15 + 80 = 469, and the third would end at 524, so it opens
            // page two at 284.
            if (y + kHelpEntryGap + height <= helpBox.bottom) {
                y += kHelpEntryGap;
            } else {
                ++pageCount;
                y = helpBox.top;
            }
        }
        y += height;
        pageEmpty = false;
        entry.page = pageCount - 1;
        entries.push_back(std::move(entry));
    }
    // The loop is left by break, not by return, so that the file is closed on each way out.
    CloseDataStream(file);
}

void CUiHelp::DrawOver()
{
    if (!scene)
        return;
    const int alpha = scene->GetAlpha();
    Rect box = helpBox;
    for (const HelpEntry& entry : entries) {
        if (entry.page != currentPage)
            continue;
        if (entry.showTitle) {
            if (!entry.title.empty())
                scene->texts.AddText(kTitleFont, box, kHelpColour, entry.title, alpha, kDialogTextMark);
            box.top += entry.titleHeight;
        }
        if (!entry.body.empty())
            scene->texts.AddText(kBodyFont, box, kHelpColour, entry.body, alpha, kDialogTextMark);
        // The same step as in LoadTopic; a gap left here without one there would push the last
        // entries out of the box.
        box.top += entry.bodyHeight + kHelpEntryGap;
    }
}

void CUiHelp::OnChar(int character)
{
    if (character == kKeyEscape && DialogQueueIdle())
        QueueDialogScript("scene close");
}

void CUiHelp::OnAction(const char* word, const char*)
{
    if (!word)
        return;
    // With three pages, "prev" on page 0 gives 2 and "next" on page 2 gives 0; with one page both
    // stay at 0.
    if (EqualsNoCase(word, "prev"))
        currentPage = currentPage > 0 ? currentPage - 1 : pageCount - 1;
    else if (EqualsNoCase(word, "next"))
        currentPage = currentPage + 1 < pageCount ? currentPage + 1 : 0;
}

bool CUiHelp::TestAction(const char* word, const char*)
{
    if (word && (EqualsNoCase(word, "prev") || EqualsNoCase(word, "next")))
        return pageCount > 1;
    return true;
}

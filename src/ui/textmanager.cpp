// The retained text queue (see textmanager.h).
#include "ui/textmanager.h"

#include <algorithm>

#include "files/helpers.h"
#include "ui/interface.h"

// Keeps texts between frames and draws those added since the last Render. Adding marks an entry;
// Render drops unmarked entries, draws the rest and clears the marks, so a text must be added
// again before each Render to stay.
CTextManager::CTextManager()
{
}

CTextManager::~CTextManager()
{
    Clear();
}

TextItem* CTextManager::AddText(int font, const Rect& box, uint32_t colour, std::string_view text,
                                int alpha, uint32_t flags)
{
    TextItem* item = nullptr;
    for (const std::unique_ptr<TextItem>& existing : m_items) {
        // The same words in the same box share one entry, so a second add before Render replaces
        // the first one's font and colour instead of drawing twice.
        if (existing->box == box && EqualsNoCase(existing->text, text)) {
            item = existing.get();
            break;
        }
    }
    if (!item) {
        // Each entry is its own allocation, so the returned pointer survives growth of the vector,
        // until Render drops the entry or Clear runs.
        m_items.push_back(std::make_unique<TextItem>());
        item = m_items.back().get();
        item->box = box;
    }
    // The new spelling is kept, so a text re-added in another case shows as given.
    if (item->text != text)
        item->text.assign(text);
    item->font = font;
    item->colour = colour;
    item->alpha = alpha;
    item->flags = flags;
    item->submitted = 1;
    return item;
}

TextItem* CTextManager::AddTextAt(int font, int x, int y, uint32_t colour, std::string_view text,
                                  int alpha)
{
    return AddText(font, Rect{x, y, x + 1024, y + 768}, colour, text, alpha, 0);
}

void CTextManager::Render()
{
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [](const std::unique_ptr<TextItem>& item) { return !item->submitted; }),
                  m_items.end());
    if (g_Interface) {
        // One pass per font gives each font at most one BeginText and EndText pair; higher font
        // numbers draw later, whatever the order of adding.
        for (int font = 0; font < kFontCount; ++font) {
            bool begun = false;
            for (const std::unique_ptr<TextItem>& item : m_items) {
                if (item->font != font)
                    continue;
                if (!begun) {
                    g_Interface->BeginText(font);
                    begun = true;
                }
                g_Interface->DrawTextBox(font, item->box, item->colour, item->text, item->alpha,
                                         item->flags);
            }
            if (begun)
                g_Interface->EndText(font);
        }
    }
    // Runs without an interface too, so stale texts still expire.
    for (const std::unique_ptr<TextItem>& item : m_items)
        item->submitted = 0;
}

void CTextManager::Clear()
{
    m_items.clear();
}

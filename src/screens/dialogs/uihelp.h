// The "ui_help" screen: the help texts of the current situation, paged. The topic is
// that of the topmost scene showing the bar: "hogs" over a find-the-objects screen,
// else that scene's screen name, else "default". Its rows of "text\help.txt" (topic,
// title, body) are laid out into the scene's "help_back" box, a title shown only
// where it changes; "prev" and "next" turn the pages round, and the condition
// "action" with them holds only when there is more than one page, so that the
// buttons show only then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/rect.h"
#include "scene/puzzle.h"

constexpr const char* kHelpFile = "text\\help.txt";
constexpr int kHelpEntryGap = 15; // pixels between entries on a page

struct HelpEntry {
    std::string title;      // the row's second cell
    std::string body;       // the row's third cell; empty when absent
    bool showTitle = false; // the title differs from that of the topic's previous row
    int page = 0;
    int titleHeight = 0;    // 0 when the title is not shown
    int bodyHeight = 0;
};

class CUiHelp : public CPuzzle {
public:
    ~CUiHelp() override;
    // The box, the topic of the situation and its entries; then the scene's objects
    // are refreshed, so that the page buttons show or hide.
    void Open(const char* name, CScene* scene) override;
    // The entries of the current page, one below the other.
    void DrawOver() override;
    // Esc queues "scene close" while the script queue is idle.
    void OnChar(int character) override;
    // "prev" and "next" turn the page, round from either end.
    void OnAction(const char* word, const char* argument) override;
    // "prev" and "next" hold when there is more than one page; every other word holds.
    bool TestAction(const char* word, const char* argument) override;

    // The topic for the scenes now open.
    static std::string SituationTopic();
    // Reads the topic's rows and lays them out into pages of the help box.
    void LoadTopic(const std::string& topic);

    Rect helpBox;
    int currentPage = 0;
    int pageCount = 1;
    std::vector<HelpEntry> entries; // in file order
};

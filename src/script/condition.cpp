// Condition evaluation. A group is replaced by the digit of its result before the flat
// list is read; a single "|" anywhere makes the whole list an OR. The "event" term
// recurses into a named event's text, bounded in depth.
#include "script/condition.h"

#include <optional>
#include <string>
#include <vector>

#include "base/warning.h"
#include "files/helpers.h"
#include "files/random.h"
#include "files/texttable.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "script/nodedata.h"
#include "script/numbers.h"
#include "script/scriptwarnings.h"
#include "state/gamestate.h"
#include "ui/inventorybar.h"

namespace {

// "event" terms nest through the events table. An event that names itself (directly
// or through others) could only recurse for ever, and a few names each used several
// times would branch exponentially; both are cut off and read as false.
constexpr int kMaxEventDepth = 16;
constexpr int kMaxEventTerms = 4096; // per outermost evaluation
std::vector<std::string> g_EventStack;
int g_EventTerms = 0;          // "event" terms expanded in this outermost evaluation
bool g_EventWarned = false;    // one warning per outermost evaluation
int g_EvaluationDepth = 0;

// Marks one EvaluateCondition call; the outermost one starts a fresh budget.
struct EvaluationScope {
    EvaluationScope()
    {
        if (g_EvaluationDepth++ == 0) {
            g_EventTerms = 0;
            g_EventWarned = false;
        }
    }
    ~EvaluationScope() { --g_EvaluationDepth; }
};

const char* const kNeverKeywords[] = {"cheat", "debug", "dsver", "macver", "survey", "wiiver"};

bool IsSeparator(char c)
{
    return c == ',' || c == '|';
}

std::string ResolveGroups(const std::string& text)
{
    std::string result;
    std::string group;
    bool collecting = false;
    for (char c : text) {
        if (c == '(') {
            collecting = true; // a "(" inside a group starts it afresh
            group.clear();
        } else if (c == ')') {
            if (collecting)
                result += EvaluateCondition(group.c_str()) ? '1' : '0';
            collecting = false;
        } else if (collecting) {
            group += c;
        } else {
            result += c;
        }
    }
    return result;
}

bool TestTag(const std::string& name, const std::string& value)
{
    const int v = GetNodeTag(name.c_str());
    if (value.empty())
        return v >= 1;
    if (value[0] == '<')
        return v < ReadInteger(std::string_view(value).substr(1));
    if (value[0] == '>')
        return v > ReadInteger(std::string_view(value).substr(1));
    return v == ReadInteger(value);
}

bool TestEvent(const std::string& name)
{
    const char* refusal = nullptr;
    if (g_EventStack.size() >= kMaxEventDepth)
        refusal = "nests too deep";
    else if (++g_EventTerms > kMaxEventTerms)
        refusal = "names too many events";
    for (const std::string& open : g_EventStack) {
        if (EqualsNoCase(open, name))
            refusal = "names itself";
    }
    if (refusal) {
        if (!g_EventWarned)
            Warn(WarnArea::kScript, "condition \"event %s\" %s, taken as false", name.c_str(), refusal);
        g_EventWarned = true;
        return false;
    }
    const std::string text = GetNodeEvent(name.c_str());
    const CScriptText named("condition", text);
    g_EventStack.push_back(name);
    const bool result = EvaluateCondition(text.c_str());
    g_EventStack.pop_back();
    return result;
}

bool TestKeyword(const std::string& keyword, const std::string& a, const std::string& b)
{
    if (keyword == "0")
        return false;
    if (keyword == "1" || EqualsNoCase(keyword, "pcver"))
        return true;
    if (EqualsNoCase(keyword, "action")) {
        return g_CurrentScene && g_CurrentScene->screen &&
               g_CurrentScene->screen->TestAction(a.c_str(), b.c_str());
    }
    if (EqualsNoCase(keyword, "event"))
        return TestEvent(a);
    if (EqualsNoCase(keyword, "has"))
        return g_InventoryBar && g_InventoryBar->Model().HasItem(a.c_str());
    if (EqualsNoCase(keyword, "node"))
        return g_GameState && g_GameState->GetNode() == ReadInteger(a);
    if (EqualsNoCase(keyword, "rand")) {
        // One chance in n; no number, 0 or a negative number never holds.
        const int n = ReadInteger(a);
        return n > 0 && GameRandom() % n == 0;
    }
    if (EqualsNoCase(keyword, "scene"))
        return g_CurrentScene && ContainsNoCase(g_CurrentScene->identifier.c_str(), a.c_str());
    if (EqualsNoCase(keyword, "tag"))
        return TestTag(a, b);
    if (EqualsNoCase(keyword, "tutorial"))
        return g_GameState && g_GameState->GetTutorialsOff() == 0;
    if (EqualsNoCase(keyword, "using")) {
        const InventoryItem* held = g_InventoryBar ? g_InventoryBar->Model().HeldItem() : nullptr;
        return held && EqualsNoCase(held->name, a);
    }
    if (EqualsNoCase(keyword, "used"))
        return g_InventoryBar && g_InventoryBar->Model().IsItemUsed(a.c_str());
    // "cheat", "debug", "survey" and the other platforms' words never hold; so does
    // anything unknown, which is told.
    for (const char* never : kNeverKeywords) {
        if (EqualsNoCase(keyword, never))
            return false;
    }
    if (!keyword.empty())
        WarnInScript("unknown keyword \"" + keyword + "\", taken as false");
    return false;
}

} // namespace

bool EvaluateConditionTerm(const char* term)
{
    const EvaluationScope scope;
    const char* rest = term ? term : "";
    bool negated = false;
    if (rest[0] == '!') {
        negated = true;
        rest += 1;
    } else if (rest[0] == ' ' && rest[1] == '!') {
        negated = true;
        rest += 2;
    }
    std::string keyword, a, b;
    SplitTokens(rest, " ", &keyword, &a, &b);
    return TestKeyword(keyword, a, b) != negated;
}

bool EvaluateCondition(const char* text)
{
    if (!text || text[0] == '\0' || (text[0] == '1' && text[1] == '\0'))
        return true;
    // Problems are told as of the whole condition, not of one of its groups.
    std::optional<CScriptText> named;
    if (g_EvaluationDepth == 0)
        named.emplace("condition", text);
    const EvaluationScope scope;
    std::string flat = text;
    if (flat.find('(') != std::string::npos)
        flat = ResolveGroups(flat);

    const bool any = flat.find('|') != std::string::npos;
    size_t i = 0;
    while (i < flat.size()) {
        while (i < flat.size() && IsSeparator(flat[i]))
            ++i;
        if (i == flat.size())
            break;
        size_t end = i;
        while (end < flat.size() && !IsSeparator(flat[end]))
            ++end;
        const bool holds = EvaluateConditionTerm(flat.substr(i, end - i).c_str());
        if (any && holds)
            return true;
        if (!any && !holds)
            return false;
        i = end;
    }
    return !any;
}

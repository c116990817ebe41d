// The once-per-script warnings (see scriptwarnings.h). Main thread only, as the script is.
#include "script/scriptwarnings.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_set>

#include "base/warning.h"

namespace {

const CScriptText* g_Innermost = nullptr;
int g_Quiet = 0;

} // namespace

CScriptText::CScriptText(const char* kind, std::string_view text) : m_outer(g_Innermost), m_kind(kind), m_text(text)
{
    g_Innermost = this;
}

CScriptText::~CScriptText()
{
    g_Innermost = m_outer;
}

CQuietScript::CQuietScript()
{
    ++g_Quiet;
}

CQuietScript::~CQuietScript()
{
    --g_Quiet;
}

void WarnInScript(const std::string& problem)
{
    if (g_Quiet > 0)
        return;
    // The data holds a fixed number of scripts, but texts made at run time (or by a
    // fuzzer) are new without end: what was told is remembered by its hash alone, and
    // only the latest are kept, so that the memory stays fixed. One forgotten is told
    // again when it comes back.
    static std::unordered_set<uint64_t> told;
    static std::deque<uint64_t> order; // oldest first
    std::string key;
    if (g_Innermost) {
        key.append(g_Innermost->m_kind).append(" \"").append(g_Innermost->m_text).append("\": ");
    }
    key += problem;
    const uint64_t hash = std::hash<std::string>{}(key);
    if (!told.insert(hash).second)
        return;
    order.push_back(hash);
    if (order.size() > kRememberedScriptWarnings) {
        told.erase(order.front());
        order.pop_front();
    }
    Warn(WarnArea::kScript, "%s", key.c_str());
}

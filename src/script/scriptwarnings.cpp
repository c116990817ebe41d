// The once-per-script warnings (see scriptwarnings.h). Main thread only, as the script is.
#include "script/scriptwarnings.h"

#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_set>

#include "base/warning.h"

namespace {

const CScriptText* g_Innermost = nullptr;
int g_Quiet = 0;

// FNV-1a, continued over each piece of a text in turn, as over the text they make.
uint64_t HashOn(uint64_t hash, std::string_view piece)
{
    for (const char c : piece) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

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
    // Conditions are evaluated every frame, so what was told costs no copy of its text.
    static std::unordered_set<uint64_t> told;
    static std::deque<uint64_t> order; // oldest first
    uint64_t hash = 14695981039346656037ull;
    if (g_Innermost)
        hash = HashOn(HashOn(HashOn(HashOn(hash, g_Innermost->m_kind), " \""), g_Innermost->m_text), "\": ");
    hash = HashOn(hash, problem);
    if (!told.insert(hash).second)
        return;
    order.push_back(hash);
    if (order.size() > kRememberedScriptWarnings) {
        told.erase(order.front());
        order.pop_front();
    }
    if (g_Innermost) {
        const std::string_view text = g_Innermost->m_text;
        Warn(WarnArea::kScript, "%s \"%.*s\": %s", g_Innermost->m_kind, static_cast<int>(text.size()), text.data(),
             problem.c_str());
    } else {
        Warn(WarnArea::kScript, "%s", problem.c_str());
    }
}

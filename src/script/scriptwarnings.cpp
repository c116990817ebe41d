// The once-per-script warnings (see scriptwarnings.h). Main thread only, as the script is.
#include "script/scriptwarnings.h"

#include <set>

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
    // The data holds a fixed number of scripts, so the told set stays small.
    static std::set<std::string> told;
    std::string key;
    if (g_Innermost) {
        key.append(g_Innermost->m_kind).append(" \"").append(g_Innermost->m_text).append("\": ");
    }
    key += problem;
    if (told.insert(key).second)
        Warn(WarnArea::kScript, "%s", key.c_str());
}

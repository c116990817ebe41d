// Fuzzes the condition evaluator: the input is evaluated as a condition, as a single
// term, and as the text of an event that conditions name (so "event" recurses into it).
#include <cstdint>
#include <memory>
#include <string>

#include "script/condition.h"
#include "script/nodedata.h"
#include "state/gamestate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CGameState* state = g_GameState = new CGameState;
    (void)state;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto event = std::make_unique<NodeEvent>();
    event->name = "e";
    event->command = text;
    g_NodeData.events.push_back(std::move(event));
    auto tag = std::make_unique<NodeTag>();
    tag->name = "t";
    tag->value = 2;
    g_NodeData.tags.push_back(std::move(tag));

    EvaluateCondition(text.c_str());
    EvaluateConditionTerm(text.c_str());
    EvaluateCondition("event e");
    FreeNodeData();
    return 0;
}

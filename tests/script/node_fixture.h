// Fixtures shared by the script suites: table rows added by hand (instead of read from
// node files) and the event queue written out as text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/eventloop.h"
#include "script/nodedata.h"
#include "state/gamestate.h"

namespace node_fixture {

// A tag at the next row position; the profile byte follows it when a game state exists.
inline void AddTag(const char* name, int16_t value)
{
    auto tag = std::make_unique<NodeTag>();
    tag->name = name;
    tag->slot = static_cast<int16_t>(g_NodeData.tags.size());
    tag->value = value;
    if (g_GameState)
        g_GameState->SetTagValue(tag->slot, value);
    g_NodeData.tags.push_back(std::move(tag));
}

inline void AddEvent(const char* name, const char* command)
{
    auto event = std::make_unique<NodeEvent>();
    event->name = name;
    event->command = command;
    g_NodeData.events.push_back(std::move(event));
}

// Each queued record as "command|argument|...", empty arguments left out.
inline std::vector<std::string> QueueOf(const CEventLoop& loop)
{
    std::vector<std::string> records;
    for (const EventRecord& record : loop.GetQueue()) {
        std::string text = record.command;
        for (const std::string* argument :
             {&record.argument1, &record.argument2, &record.argument3, &record.argument4}) {
            if (!argument->empty())
                text += "|" + *argument;
        }
        records.push_back(text);
    }
    return records;
}

} // namespace node_fixture

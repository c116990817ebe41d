// Fuzzes the script splitter and the event loop: the input is added as a command list
// (and is also the text of a named event, so "event" expansion recurses into it), then
// the queue is run for a bounded number of frames with a click and a key.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "script/eventloop.h"
#include "script/nodedata.h"
#include "state/gamestate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeFuzzScratch();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptPiece> pieces;
    SplitCommandList(text.c_str(), pieces);

    static CGameState* state = g_GameState = new CGameState;
    (void)state;
    auto event = std::make_unique<NodeEvent>();
    event->name = "x";
    event->command = text;
    g_NodeData.events.push_back(std::move(event));
    auto tag = std::make_unique<NodeTag>();
    tag->name = "t";
    g_NodeData.tags.push_back(std::move(tag));

    CEventLoop loop;
    g_EventLoop = &loop;
    loop.AddEvents(text.c_str(), nullptr);
    for (int frame = 0; frame < 64 && loop.IsBusy(); ++frame) {
        loop.Update(0.5f);
        if (frame == 3)
            loop.OnMouseDown(10, 10);
        if (frame == 5)
            loop.OnChar(27);
    }
    loop.ClearEvents();
    FreeNodeData();
    return 0;
}

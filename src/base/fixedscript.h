// A script the engine itself queues (a question's answer, a tool's step, a bar
// button's tip), named by what queues it, so that the data checker can hold these
// scripts to the same rules as the game's own tables and scenes.
#pragma once

#include <string>

struct FixedScript {
    std::string what;   // what queues it, for a message
    std::string script; // the command list as queued
};

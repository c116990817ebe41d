// The narrow face of the conversation table: its row type and its rows in table
// order, so that the conversation box and the movie's subtitles read them without
// including the game-data tables that own them. Header only on this side; the rows
// are given by the tables' reader.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One line of a conversation (a row of the "dialogue" section or of a movie's
// subtitle file).
struct ConvLine {
    std::string conversation;
    std::string lineId;
    std::string speaker;
    std::string text;
    float start = 0.0f; // subtitles only
    float end = 0.0f;
};

// Every conversation row, in table order; empty before the tables are read.
const std::vector<std::unique_ptr<ConvLine>>& ConversationRows();

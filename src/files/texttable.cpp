// Tab-separated text tables from the text archive: the reader every table goes
// through (open, read a line, unquote a cell, split a line) and the interface-style
// table rules shared by the window title, the error boxes and the interface texts.
#include "files/texttable.h"

#include <cstring>

#include "files/helpers.h"

namespace {
// SplitTokens works on a copy of at most this many characters.
constexpr size_t kSplitBufferSize = 260;
// Rows of an interface-style table are longer than this; a shorter line ends the table.
constexpr size_t kInterfaceEndLength = 4;
}

CDataStream* OpenTextFile(const char* path)
{
    return OpenDataStream(path, "rb");
}

char* ReadTextLine(char* buffer, int size, CDataStream* stream)
{
    if (!ReadDataStreamLine(buffer, size, stream))
        return nullptr;
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n')
        buffer[--length] = '\0';
    if (length > 0 && buffer[length - 1] == '\r')
        buffer[--length] = '\0';
    return buffer;
}

void CopyUnquoted(std::string& destination, const char* cell)
{
    if (!cell) {
        destination.clear();
        return;
    }
    const size_t length = std::strlen(cell);
    if (length > 0 && cell[0] == '"' && cell[length - 1] == '"') {
        destination.assign(cell + 1);
        if (!destination.empty() && destination.back() == '"')
            destination.pop_back();
    } else {
        destination.assign(cell);
    }
    // Every run of two or more quotes becomes one.
    size_t pair;
    while ((pair = destination.find("\"\"")) != std::string::npos)
        destination.erase(pair, 1);
}

void SplitTokens(const char* text, const char* separators, std::string* out1, std::string* out2,
                 std::string* out3, std::string* out4, std::string* out5)
{
    std::string* outputs[5] = {out1, out2, out3, out4, out5};
    for (std::string* output : outputs) {
        if (output)
            output->clear();
    }
    if (!text || !separators)
        return;
    const std::string_view work(text, strnlen(text, kSplitBufferSize - 1));
    const std::string_view cut(separators);
    size_t position = 0;
    int index = 0;
    while (true) {
        const size_t start = work.find_first_not_of(cut, position);
        if (start == std::string_view::npos)
            return;
        size_t end = work.find_first_of(cut, start);
        if (end == std::string_view::npos)
            end = work.size();
        std::string* output = outputs[index];
        if (!output)
            return;
        output->append(work.substr(start, end - start));
        // The fifth output takes every further token, run together.
        if (index < 4)
            ++index;
        position = end;
    }
}

bool ReadInterfaceTable(const char* path, std::vector<InterfaceRow>& rows)
{
    rows.clear();
    CDataStream* stream = OpenTextFile(path);
    if (!stream)
        return false;
    char line[kInterfaceLineSize];
    // The first line is a header.
    if (ReadTextLine(line, sizeof line, stream)) {
        while (ReadTextLine(line, sizeof line, stream)) {
            if (std::strlen(line) <= kInterfaceEndLength)
                break;
            std::string key;
            std::string text;
            std::string replacement;
            SplitTokens(line, "\t\n", &key, &text, &replacement);
            InterfaceRow row;
            row.key = key;
            if (replacement.size() > 1 && replacement != "0")
                CopyUnquoted(row.text, replacement.c_str());
            else
                CopyUnquoted(row.text, text.c_str());
            rows.push_back(row);
        }
    }
    CloseDataStream(stream);
    return true;
}

// Read-only in-memory files over archive entries. The scene reader, the record
// readers, the text tables and the sound callbacks read through these functions,
// which never touch a byte outside the block whatever the positions asked for.
#include "files/datastream.h"

#include <climits>
#include <cstring>

#include "base/warning.h"
#include "files/filecache.h"

// The block from GetFile passes to the stream, which frees it in CloseDataStream. Its size is the
// stored size with the zero fill: a 40-byte file packed by RoundUp32 reads as 64 bytes, so the end
// of the stream can lie past the end of the text. The mode is ignored.
CDataStream* OpenDataStream(const char* path, const char* mode)
{
    (void)mode;
    if (!path || !*path || !g_FileCache)
        return nullptr;
    int32_t size = 0;
    unsigned char* bytes = g_FileCache->GetFile(path, &size);
    if (!bytes)
        return nullptr;
    CDataStream* stream = new CDataStream;
    stream->size = size;
    stream->bytes = bytes;
    stream->position = 0;
    return stream;
}

CDataStream* OpenDataStreamOverCopy(const void* bytes, size_t size)
{
    // Sizes and positions are int32_t throughout, so a larger block could not be addressed.
    if (size > static_cast<size_t>(INT32_MAX))
        return nullptr;
    CDataStream* stream = new CDataStream;
    stream->size = static_cast<int32_t>(size);
    stream->bytes = new unsigned char[size + 1];
    // With size 0, bytes may be null, and memcpy must not be given a null pointer.
    if (size > 0)
        std::memcpy(stream->bytes, bytes, size);
    stream->position = 0;
    return stream;
}

int CloseDataStream(CDataStream* stream)
{
    if (!stream)
        return 0;
    if (stream->bytes) {
        // FreeFile is a plain delete[], so both branches suit both kinds of stream, and a stream
        // that outlives the cache can still be closed.
        if (g_FileCache)
            g_FileCache->FreeFile(stream->bytes);
        else
            delete[] stream->bytes;
    }
    delete stream;
    return 0;
}

namespace {

// Bytes between the position and the end; 0 at or past the end.
size_t BytesLeft(const CDataStream* stream)
{
    // Seeks may leave the position past the end. Testing this before the subtraction keeps a
    // negative difference from becoming a huge size_t.
    if (!stream || !stream->bytes || stream->position < 0 || stream->position >= stream->size)
        return 0;
    return static_cast<size_t>(stream->size - stream->position);
}

} // namespace

// Unlike fread, this copies a partial last item and counts bytes: size 4 and count 10 with 6 bytes
// left copies 6 and returns 6.
size_t ReadDataStream(void* destination, size_t size, size_t count, CDataStream* stream)
{
    const size_t left = BytesLeft(stream);
    if (left == 0 || size == 0 || count == 0)
        return 0;
    // A product past the range of size_t asks for more than any block holds.
    const size_t wanted = (count > SIZE_MAX / size) ? SIZE_MAX : size * count;
    const size_t n = wanted < left ? wanted : left;
    std::memcpy(destination, stream->bytes + stream->position, n);
    stream->position += static_cast<int32_t>(n);
    return n;
}

int SeekDataStream(CDataStream* stream, long offset, int origin)
{
    if (!stream)
        return -1;
    long long base;
    switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = stream->position; break;
    case SEEK_END: base = stream->size; break;
    default: return -1;
    }
    // In a stream of 100 bytes, SEEK_END with -30 gives 70, while -101 gives -1 and is refused. A
    // target past the end is accepted, and reads there return 0.
    const long long target = base + static_cast<long long>(offset);
    if (target < 0) {
        Warn(WarnArea::kFiles, "data stream seek to %lld, before the start; refused", target);
        return -1;
    }
    if (target > INT32_MAX) {
        Warn(WarnArea::kFiles, "data stream seek to %lld, past any block; refused", target);
        return -1;
    }
    stream->position = static_cast<int32_t>(target);
    return 0;
}

long TellDataStream(const CDataStream* stream)
{
    return stream ? stream->position : -1;
}

// Returns 0 even for a null argument, leaving *position untouched.
int GetDataStreamPos(const CDataStream* stream, int32_t* position)
{
    if (stream && position)
        *position = stream->position;
    return 0;
}

int SetDataStreamPos(CDataStream* stream, const int32_t* position)
{
    if (!stream || !position)
        return 0;
    if (*position < 0) {
        Warn(WarnArea::kFiles, "data stream position %d before the start; refused", *position);
        return -1;
    }
    stream->position = *position;
    return 0;
}

// With size 8, "abcdefghij" and its newline give "abcdefg" and advance 11 bytes. Zero bytes do not
// end a line, so zero fill after the last newline comes back as one more line that looks empty.
char* ReadDataStreamLine(char* buffer, int size, CDataStream* stream)
{
    const size_t left = BytesLeft(stream);
    if (left == 0 || !buffer || size < 1)
        return nullptr;
    const unsigned char* start = stream->bytes + stream->position;
    const void* newline = std::memchr(start, '\n', left);
    const size_t lineLength = newline ? static_cast<const unsigned char*>(newline) - start + 1 : left;
    const size_t keep = lineLength < static_cast<size_t>(size - 1) ? lineLength : static_cast<size_t>(size - 1);
    std::memcpy(buffer, start, keep);
    buffer[keep] = '\0';
    // The rest of a line longer than the buffer is consumed and dropped.
    stream->position += static_cast<int32_t>(lineLength);
    return buffer;
}

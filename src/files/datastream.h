// Read-only in-memory files over archive entries, used through functions shaped
// like the standard file functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct CDataStream {
    int32_t size = 0;
    unsigned char* bytes = nullptr; // from CFileCache::GetFile, owned by the stream
    int32_t position = 0;
};

// A stream over the archive entry at path, or null when the path is empty or no archive holds it.
CDataStream* OpenDataStream(const char* path, const char* mode);
// A stream over a copy of bytes that no archive holds (files the tools read, test
// fixtures); it behaves exactly like one from OpenDataStream.
CDataStream* OpenDataStreamOverCopy(const void* bytes, size_t size);
// Frees the block and the stream; returns 0.
int CloseDataStream(CDataStream* stream);
// Copies min(size * count, bytes left) bytes and advances; returns the number of BYTES copied.
size_t ReadDataStream(void* destination, size_t size, size_t count, CDataStream* stream);
// SEEK_SET, SEEK_CUR, SEEK_END; returns 0, or -1 (nothing changed) for another origin or a negative result.
int SeekDataStream(CDataStream* stream, long offset, int origin);
long TellDataStream(const CDataStream* stream);
int GetDataStreamPos(const CDataStream* stream, int32_t* position);
int SetDataStreamPos(CDataStream* stream, const int32_t* position);
// One line, the newline kept, at most size - 1 bytes (the rest of a longer line is skipped);
// null at or past the end.
char* ReadDataStreamLine(char* buffer, int size, CDataStream* stream);

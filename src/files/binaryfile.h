// Little-endian reads and writes on standard FILE streams: the archive reader's
// header and table fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// 1 when four bytes were read; 0, and *value 0, at the end of the file.
size_t ReadInt32(int32_t* value, FILE* file);
// 1 when all length bytes were written or read, else 0.
size_t WriteBytes(const void* data, size_t length, FILE* file);
size_t ReadBytes(void* buffer, size_t length, FILE* file);

// Little-endian reads and writes on standard FILE streams, apart from the data
// streams so that the archive reader and the streams over its entries do not
// need each other.
#include "files/binaryfile.h"

size_t ReadInt32(int32_t* value, FILE* file)
{
    unsigned char bytes[4];
    if (std::fread(bytes, 4, 1, file) != 1) {
        *value = 0;
        return 0;
    }
    const uint32_t raw = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    *value = static_cast<int32_t>(raw);
    return 1;
}

size_t WriteBytes(const void* data, size_t length, FILE* file)
{
    return std::fwrite(data, length, 1, file);
}

size_t ReadBytes(void* buffer, size_t length, FILE* file)
{
    return std::fread(buffer, length, 1, file);
}

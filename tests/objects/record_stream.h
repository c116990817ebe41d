// A data stream over bytes built by a test, as the scene reader hands one to LoadRecord.
#pragma once

#include <cstring>
#include <string>

#include "platform/datastream.h"

class TestStream {
public:
    explicit TestStream(const std::string& bytes)
    {
        m_stream = new CDataStream;
        m_stream->size = static_cast<int32_t>(bytes.size());
        m_stream->bytes = new unsigned char[bytes.size() + 1];
        std::memcpy(m_stream->bytes, bytes.data(), bytes.size());
        m_stream->position = 0;
    }
    ~TestStream() { CloseDataStream(m_stream); }
    TestStream(const TestStream&) = delete;
    TestStream& operator=(const TestStream&) = delete;

    CDataStream* Get() { return m_stream; }
    long Position() const { return TellDataStream(m_stream); }

private:
    CDataStream* m_stream;
};

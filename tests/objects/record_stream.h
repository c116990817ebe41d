// A data stream over bytes built by a test, as the scene reader hands one to LoadRecord.
#pragma once

#include <cstring>
#include <string>

#include "files/datastream.h"

class TestStream {
public:
    explicit TestStream(const std::string& bytes)
    {
        m_stream = OpenDataStreamOverCopy(bytes.data(), bytes.size());
    }
    ~TestStream() { CloseDataStream(m_stream); }
    TestStream(const TestStream&) = delete;
    TestStream& operator=(const TestStream&) = delete;

    CDataStream* Get() { return m_stream; }
    long Position() const { return TellDataStream(m_stream); }

private:
    CDataStream* m_stream;
};

// The decoder's view of a sound file (see oggview.h). Opening reads the first pages up
// to the Vorbis headers, then looks back from the end for the last page of the streams
// the file begins with; only when that cannot tell does it read on through the file.
// That is the way every chain is read (its last page is another link's), so it is
// there that a chain is held to its bounds.
// The decoder's reads come out of a buffer that runs ahead of them by what the page
// reader needs to tell a page from a false start.
#include "sound/oggview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kReadBlock = 65536;
// Bytes kept behind the decoder's place, for its short steps back.
constexpr size_t kHeldBehind = 1 << 16;
// A Vorbis packet gives at most half the longest block (8192 samples), and a page
// ends at most 255 packets.
constexpr int64_t kMostSamplesPerPage = 255 * 4096;

bool IsVorbisIdentification(const ogg_page& page)
{
    return page.body_len >= 7 && std::memcmp(page.body, "\x01vorbis", 7) == 0;
}

int PacketsEnded(const ogg_page& page)
{
    int ended = 0;
    for (long i = 0; i < page.header[26]; ++i)
        ended += page.header[27 + i] < 255 ? 1 : 0;
    return ended;
}

uint64_t PageBytes(const ogg_page& page)
{
    return static_cast<uint64_t>(page.header_len) + static_cast<uint64_t>(page.body_len);
}

// A last granule position the page before it bears out.
bool Agrees(int64_t previous, int64_t last)
{
    return previous >= 0 && last >= previous && last - previous <= kMostSamplesPerPage;
}

// What the last page of a Vorbis stream kept told.
struct LastPage {
    int serial = -1;
    bool ends = false;
    int64_t granule = -1, previousGranule = -1;
};

} // namespace

// A logical stream the view keeps: one the file begins with, or a Vorbis stream that
// begins a later link of a chain.
struct COggView::Stream {
    int serial = 0;
    bool vorbis = false;
    int headerPackets = 0;
    uint64_t start = 0; // the offset of its first page
    bool later = false; // it begins a later link
    LastPage before;    // the last page kept before its first
};

// The file's pages read from its start: its streams, the end of their last page, and
// the last page of the last Vorbis stream.
class COggView::CForward {
public:
    explicit CForward(COggView& view) : m_view(view), m_reader(kGapLimit) {}

    enum class Outcome {
        HeadersRead,
        End,        // the end of the file, or damage
        NotVorbis,   // the streams it begins with are over, and none is Vorbis
        LongHeaders, // the headers of a Vorbis stream run past kHeaderBytes
        ManyStreams  // it begins more than kMostStreams streams
    };

    // Reads on until the first link's headers are read (or to the end).
    Outcome Run(bool toTheEnd)
    {
        for (;;) {
            ogg_page page;
            const ogg::PageResult result = m_reader.Next(&page);
            if (result == ogg::PageResult::Page) {
                if (!Take(page, m_reader.Consumed() - PageBytes(page))) {
                    // The first link's headers are too long: the file is refused. A
                    // later link over the chain's bounds is left out, with all after
                    // it: the sound ends before it.
                    atEnd = true;
                    return leftOut != ChainEnd::Whole ? Outcome::End : m_refusal;
                }
                if (!toTheEnd && m_firstLinkRead && !HasVorbis())
                    return Outcome::NotVorbis;
                if (!toTheEnd && HeadersRead())
                    return Outcome::HeadersRead;
                continue;
            }
            if (result == ogg::PageResult::Damaged) {
                damaged = true;
                atEnd = true;
                return Outcome::End;
            }
            const size_t n = m_view.ReadAt(m_readAt, m_reader.Buffer(kReadBlock), kReadBlock);
            m_reader.Wrote(n);
            m_readAt += n;
            if (n == 0 && !m_reader.SkipUnfinished()) {
                atEnd = true;
                return Outcome::End;
            }
        }
    }

    bool HasVorbis() const
    {
        return std::any_of(streams.begin(), streams.end(), [](const Stream& s) { return s.vorbis; });
    }
    size_t VorbisStreams() const
    {
        return static_cast<size_t>(
            std::count_if(streams.begin(), streams.end(), [](const Stream& s) { return s.vorbis; }));
    }

    std::vector<Stream> streams;
    uint64_t end = 0; // after the last page of a stream kept
    LastPage last;    // of a Vorbis stream
    bool damaged = false;
    bool atEnd = false;
    ChainEnd leftOut = ChainEnd::Whole;

private:
    Stream* Find(int serial)
    {
        for (Stream& stream : streams) {
            if (stream.serial == serial)
                return &stream;
        }
        return nullptr;
    }

    bool HeadersRead() const
    {
        return m_firstLinkRead &&
               std::all_of(streams.begin(), streams.end(), [](const Stream& s) { return !s.vorbis || s.headerPackets >= 3; });
    }

    // False when the first link begins more than kMostStreams streams, or a Vorbis
    // stream's headers run past their bound: for the first link the file is refused.
    // A later link's stream is left out of the view, with all after it, for its
    // headers or when it would pass the chain's bounds (leftOut).
    bool Take(const ogg_page& page, uint64_t offset)
    {
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page) && !Find(serial)) {
            // The first link keeps every stream; a later one only its Vorbis streams.
            // (The decoder looks up every page among the first link's streams.)
            const bool vorbis = IsVorbisIdentification(page);
            if (!m_firstLinkRead && streams.size() >= kMostStreams) {
                m_refusal = Outcome::ManyStreams;
                return false;
            }
            if (m_firstLinkRead && vorbis && VorbisStreams() >= kMostStreams) {
                leftOut = ChainEnd::TooManyStreams;
                return false;
            }
            if (!m_firstLinkRead || vorbis)
                streams.push_back(Stream{serial, vorbis, 0, offset, m_firstLinkRead, last});
        } else if (!ogg_page_bos(&page)) {
            m_firstLinkRead = true;
        }
        Stream* stream = Find(serial);
        if (!stream)
            return true;
        if (stream->vorbis && stream->headerPackets < 3) {
            stream->headerPackets += PacketsEnded(page);
            m_headerBytes += PageBytes(page);
            const bool longHeaders =
                stream->headerPackets < 3 && offset + PageBytes(page) - stream->start > kHeaderBytes;
            if (longHeaders || (stream->later && m_headerBytes > kHeaderBytes)) {
                if (stream->later) {
                    leftOut = ChainEnd::TooManyHeaders;
                    last = stream->before;
                }
                end = std::min(end, stream->start);
                streams.erase(streams.begin() + (stream - streams.data()));
                return false;
            }
        }
        end = offset + PageBytes(page);
        if (stream->vorbis) {
            if (serial != last.serial)
                last.granule = last.previousGranule = -1;
            last.serial = serial;
            last.ends = ogg_page_eos(&page) != 0;
            if (ogg_page_granulepos(&page) >= 0) {
                last.previousGranule = last.granule;
                last.granule = ogg_page_granulepos(&page);
            }
        }
        return true;
    }

    COggView& m_view;
    ogg::CPageReader m_reader;
    uint64_t m_readAt = 0;
    uint64_t m_headerBytes = 0;   // of the header pages of the Vorbis streams kept
    Outcome m_refusal = Outcome::LongHeaders; // why Take refused the first link
    bool m_firstLinkRead = false; // a page that begins no stream came
};

namespace {

// Back from the end: the last page of a stream the file begins with, unless a page of
// packets of another stream (another link of a chain, or damage) comes after it; and
// the last two granule positions of the first Vorbis stream.
class CSoundTail : public ogg::CTailVisitor {
public:
    CSoundTail(std::vector<int> serials, int vorbisSerial) : m_serials(std::move(serials)), m_vorbis(vorbisSerial) {}

    bool Visit(const ogg_page& page, uint64_t offset) override
    {
        const int serial = ogg_page_serialno(&page);
        if (!endFound) {
            if (std::find(m_serials.begin(), m_serials.end(), serial) == m_serials.end()) {
                otherAfter = otherAfter || page.body_len > 0;
                return otherAfter;
            }
            endFound = true;
            end = offset + PageBytes(page);
        }
        if (serial == m_vorbis) {
            if (!vorbisSeen)
                lastEnds = ogg_page_eos(&page) != 0;
            vorbisSeen = true;
            if (ogg_page_granulepos(&page) >= 0) {
                if (lastGranule < 0)
                    lastGranule = ogg_page_granulepos(&page);
                else
                    previousGranule = ogg_page_granulepos(&page);
            }
        }
        return previousGranule >= 0;
    }

    bool endFound = false;
    bool otherAfter = false;
    uint64_t end = 0;
    bool vorbisSeen = false;
    bool lastEnds = false;
    int64_t lastGranule = -1, previousGranule = -1;

private:
    std::vector<int> m_serials;
    int m_vorbis;
};

} // namespace

const ov_callbacks COggView::kCallbacks = {
    [](void* destination, size_t size, size_t count, void* view) {
        return static_cast<COggView*>(view)->Read(destination, size, count);
    },
    [](void* view, ogg_int64_t offset, int origin) { return static_cast<COggView*>(view)->Seek(offset, origin); },
    [](void* view) { return static_cast<COggView*>(view)->Close(); },
    [](void* view) { return static_cast<COggView*>(view)->Tell(); },
};

size_t COggView::ReadAt(uint64_t offset, uint8_t* buffer, size_t size)
{
    if (m_innerAt != offset) {
        if (!m_inner.seek_func || m_inner.seek_func(m_source, static_cast<ogg_int64_t>(offset), SEEK_SET) != 0)
            return 0;
        m_innerAt = offset;
    }
    const size_t n = m_inner.read_func(buffer, 1, size, m_source);
    m_innerAt += n;
    m_bytesRead += n;
    return n;
}

bool COggView::Open(void* source, const ov_callbacks& inner, std::string* problem)
{
    m_source = source;
    m_inner = inner;
    m_innerAt = 0;
    m_bytesRead = 0;
    m_hardEnd = UINT64_MAX;
    m_cutShort = m_endsAtDamage = m_totalTrusted = m_metDamage = m_unreadable = false;
    m_chainEnd = ChainEnd::Whole;
    Restart(0);
    long size = -1;
    m_seekable = inner.seek_func && inner.tell_func && inner.seek_func(source, 0, SEEK_END) == 0 &&
                 (size = inner.tell_func(source)) >= 0 && inner.seek_func(source, 0, SEEK_SET) == 0;
    if (!m_seekable) {
        // Read once as it comes: the decoder does not look for the end.
        m_end = UINT64_MAX;
        return true;
    }
    m_end = static_cast<uint64_t>(size);

    CForward forward(*this);
    switch (forward.Run(false)) {
    case CForward::Outcome::NotVorbis:
        *problem = "is not Ogg Vorbis";
        return false;
    case CForward::Outcome::LongHeaders:
        *problem = "has headers longer than " + std::to_string(kHeaderBytes >> 20) + " MiB";
        return false;
    case CForward::Outcome::ManyStreams:
        *problem = "begins more than " + std::to_string(kMostStreams) + " streams";
        return false;
    case CForward::Outcome::End:
        if (!forward.HasVorbis()) {
            *problem = "is not Ogg Vorbis";
            return false;
        }
        break;
    case CForward::Outcome::HeadersRead: break;
    }

    bool fromTheTail = false;
    if (!forward.atEnd) {
        std::vector<int> serials;
        int vorbis = -1;
        for (const Stream& stream : forward.streams) {
            serials.push_back(stream.serial);
            if (stream.vorbis && vorbis < 0)
                vorbis = stream.serial;
        }
        CSoundTail tail(serials, vorbis);
        ogg::ScanTail([this](uint64_t offset, uint8_t* buffer, size_t n) { return ReadAt(offset, buffer, n); },
                      m_end, tail);
        if (tail.endFound && !tail.otherAfter) {
            fromTheTail = true;
            m_end = tail.end;
            m_cutShort = tail.vorbisSeen && !tail.lastEnds;
            m_totalTrusted = forward.VorbisStreams() == 1 && Agrees(tail.previousGranule, tail.lastGranule);
        } else {
            forward.Run(true);
        }
    }
    if (!fromTheTail) {
        m_end = forward.end;
        m_cutShort = forward.last.serial >= 0 && !forward.last.ends;
        m_endsAtDamage = m_cutShort && forward.damaged;
        m_totalTrusted = forward.VorbisStreams() == 1 && Agrees(forward.last.previousGranule, forward.last.granule);
        m_chainEnd = forward.leftOut;
    }
    Restart(0);
    return true;
}

void COggView::Restart(uint64_t at)
{
    m_ahead.clear();
    m_aheadStart = m_scanStart = m_scanAt = m_settled = m_position = at;
    m_guard.Reset();
}

void COggView::Release()
{
    Restart(m_position);
    std::vector<uint8_t>().swap(m_ahead);
    m_guard.Release();
}

bool COggView::Advance()
{
    const uint64_t settled = m_settled;
    // A page start holds the bytes after it back until its page is whole: at most the
    // longest page more.
    while (m_settled == settled && m_settled < End()) {
        if (m_scanAt < End()) {
            const size_t block = static_cast<size_t>(std::min<uint64_t>(kReadBlock, End() - m_scanAt));
            uint8_t* bytes = m_guard.Buffer(block);
            const size_t n = ReadAt(m_scanAt, bytes, block);
            m_guard.Wrote(n);
            m_ahead.insert(m_ahead.end(), bytes, bytes + n);
            m_scanAt += n;
            if (n == 0) {
                // The file has become shorter, or cannot be read: no seek reaches what
                // it still holds.
                m_hardEnd = m_scanAt;
                m_unreadable = true;
            }
        }
        for (;;) {
            ogg_page page;
            const ogg::PageResult result = m_guard.Next(&page);
            if (result == ogg::PageResult::Page)
                continue;
            if (result == ogg::PageResult::Damaged) {
                // What follows is not given to the decoder.
                m_hardEnd = std::max(m_position, m_scanStart + m_guard.Consumed());
                m_metDamage = true;
                break;
            }
            // At the end of the view every byte is given out, a false page start or not.
            if (m_scanAt < End() || !m_guard.SkipUnfinished())
                break;
        }
        m_settled = m_scanAt < End() ? m_scanStart + m_guard.Consumed() : End();
    }
    return m_settled > settled;
}

size_t COggView::Read(void* destination, size_t size, size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    auto* out = static_cast<uint8_t*>(destination);
    if (!m_seekable) {
        const size_t n = m_inner.read_func(out, size, count, m_source);
        m_bytesRead += n * size;
        return n;
    }
    const size_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
    size_t copied = 0;
    while (copied < wanted && m_position < End()) {
        if (m_position >= m_settled) {
            if (!Advance() && m_position >= m_settled)
                break;
            continue;
        }
        const size_t n = static_cast<size_t>(std::min<uint64_t>(wanted - copied, std::min(m_settled, End()) - m_position));
        std::memcpy(out + copied, m_ahead.data() + (m_position - m_aheadStart), n);
        copied += n;
        m_position += n;
    }
    if (m_position - m_aheadStart > 2 * kHeldBehind) {
        const size_t dropped = static_cast<size_t>(m_position - m_aheadStart - kHeldBehind);
        m_ahead.erase(m_ahead.begin(), m_ahead.begin() + static_cast<long>(dropped));
        m_aheadStart += dropped;
    }
    return copied / size;
}

int COggView::Seek(ogg_int64_t offset, int origin)
{
    if (!m_seekable || m_unreadable)
        return -1;
    ogg_int64_t target = offset;
    if (origin == SEEK_CUR)
        target += static_cast<ogg_int64_t>(m_position);
    else if (origin == SEEK_END)
        target += static_cast<ogg_int64_t>(m_end);
    else if (origin != SEEK_SET)
        return -1;
    if (target < 0 || static_cast<uint64_t>(target) > m_end)
        return -1;
    const auto at = static_cast<uint64_t>(target);
    if (at >= m_aheadStart && at <= m_settled)
        m_position = at; // still held
    else
        Restart(at);
    return 0;
}

int COggView::Close()
{
    return m_inner.close_func ? m_inner.close_func(m_source) : 0;
}

long COggView::Tell() const
{
    return m_seekable ? static_cast<long>(m_position) : (m_inner.tell_func ? m_inner.tell_func(m_source) : -1);
}

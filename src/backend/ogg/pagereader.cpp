// The Ogg page reader (see pagereader.h). It does what libogg's page seeker does,
// on bytes it holds itself, and keeps the account of what false pages have cost.
#include "backend/ogg/pagereader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ogg {
namespace {

// Finds Ogg pages in two directions. CPageReader walks forward over a buffer that the caller fills
// by Buffer and then Wrote, and drains by Next; ScanTail walks back from the end of a source in
// growing pieces. Both take a page only when WholePageAt finds it complete and ChecksumHolds
// agrees, and both give up once the bytes of false pages exceed those of good pages by more than
// kDamageAllowance.
constexpr char kCapture[4] = {'O', 'g', 'g', 'S'};

// The page that starts at a page start, as its header tells its length; false when it
// would run past the bytes held.
bool WholePageAt(uint8_t* start, size_t held, ogg_page* page)
{
    if (held < 27 || held < 27 + size_t{start[26]})
        return false;
    // Byte 26 counts the lacing values that follow the fixed 27 bytes, and their sum is the body
    // length: two values, 255 and 10, give a header of 29 bytes and a body of 265.
    const size_t headerBytes = 27 + start[26];
    size_t bodyBytes = 0;
    for (size_t i = 27; i < headerBytes; ++i)
        bodyBytes += start[i];
    if (held < headerBytes + bodyBytes)
        return false;
    page->header = start;
    page->header_len = static_cast<long>(headerBytes);
    page->body = start + headerBytes;
    page->body_len = static_cast<long>(bodyBytes);
    return true;
}

size_t PageBytes(const ogg_page& page)
{
    return static_cast<size_t>(page.header_len + page.body_len);
}

// Whether the page's checksum is the one its header holds; the bytes stay as they were.
bool ChecksumHolds(const ogg_page& page)
{
    uint8_t stored[4];
    std::memcpy(stored, page.header + 22, sizeof stored);
    // Copies only the pointers, so libogg writes the new checksum into the caller's bytes; that is
    // why the old one is saved first and put back on a mismatch.
    ogg_page copy = page;
    ogg_page_checksum_set(&copy);
    if (std::memcmp(stored, page.header + 22, sizeof stored) == 0)
        return true;
    std::memcpy(page.header + 22, stored, sizeof stored);
    return false;
}

} // namespace

CPageReader::CPageReader(uint64_t gapLimit) : m_gapLimit(gapLimit) {}

uint8_t* CPageReader::Buffer(size_t size)
{
    if (m_begin > 0) {
        std::memmove(m_data.data(), m_data.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    // The vector's size is the room available, not the bytes held: m_end marks where those stop.
    if (m_data.size() < m_end + size)
        m_data.resize(m_end + size);
    return m_data.data() + m_end;
}

void CPageReader::Wrote(size_t size)
{
    m_end += size;
    if (m_end > m_data.size())
        m_end = m_data.size();
}

void CPageReader::Pass(size_t bytes)
{
    m_begin += bytes;
    m_consumed += bytes;
    m_gap += bytes;
    if (m_gapLimit > 0 && m_gap > m_gapLimit)
        m_damaged = true;
}

PageResult CPageReader::Next(ogg_page* page)
{
    for (;;) {
        if (m_damaged)
            return PageResult::Damaged;
        const size_t held = m_end - m_begin;
        uint8_t* start = m_data.data() + m_begin;
        if (held == 0)
            return PageResult::NeedBytes;
        // With fewer than four bytes held only that prefix is compared, so "Og" at the end waits
        // for more while "Ox" is passed over.
        if (std::memcmp(start, kCapture, held < 4 ? held : 4) != 0) {
            const void* next = held > 1 ? std::memchr(start + 1, 'O', held - 1) : nullptr;
            Pass(next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - start) : held);
            continue;
        }
        ogg_page found;
        // Nothing is consumed here, so the next call tries the same start again with more bytes.
        if (!WholePageAt(start, held, &found))
            return PageResult::NeedBytes;
        const size_t length = PageBytes(found);
        if (ChecksumHolds(found)) {
            *page = found;
            m_begin += length;
            m_consumed += length;
            m_good += length;
            m_gap = 0;
            return PageResult::Page;
        }
        m_checked += length;
        // With no good page yet, false pages of 60,000 bytes each are tolerated 17 times
        // (1,020,000); the 18th passes 1,048,576 and ends the reading.
        if (m_checked > m_good + kDamageAllowance) {
            m_damaged = true;
            return PageResult::Damaged;
        }
        // Only one byte, since a false page's length means nothing and a real page may start
        // inside it.
        Pass(1);
    }
}

// Call it after Next has returned NeedBytes: it doesn't test whether the page is complete, and
// would step into a good one. Call Next again afterwards.
bool CPageReader::SkipUnfinished()
{
    const size_t held = m_end - m_begin;
    if (m_damaged || held == 0 || std::memcmp(m_data.data() + m_begin, kCapture, held < 4 ? held : 4) != 0)
        return false;
    Pass(1);
    return true;
}

void CPageReader::Reset()
{
    m_begin = 0;
    m_end = 0;
    m_consumed = 0;
    m_good = 0;
    m_checked = 0;
    m_gap = 0;
    m_damaged = false;
}

void CPageReader::Release()
{
    // Reset alone keeps the vector's memory for reuse; swapping with an empty one frees it.
    Reset();
    std::vector<uint8_t>().swap(m_data);
}

TailScan ScanTail(const ReadAt& read, uint64_t size, CTailVisitor& visitor)
{
    TailScan scan;
    scan.start = size;
    std::vector<uint8_t> piece;
    uint64_t good = 0, checked = 0;
    // Each piece holds the page starts before the last piece's first byte, with room
    // after them for the longest page.
    for (uint64_t tail = kTailBlock; scan.start > 0; tail = std::min<uint64_t>(tail * 4, kTailLimit)) {
        const uint64_t end = scan.start;
        scan.start = size > tail ? size - tail : 0;
        // For a size of 1,000,000 the first piece starts at 934,464; the second covers starts from
        // 737,856 up to there, but reads on to 999,771 so that a page starting just before 934,464
        // is whole.
        const uint64_t pieceEnd = std::min<uint64_t>(size, end + kMaxPageBytes);
        piece.resize(static_cast<size_t>(pieceEnd - scan.start));
        size_t got = 0;
        for (size_t n; got < piece.size() && (n = read(scan.start + got, piece.data() + got, piece.size() - got)) > 0;)
            got += n;
        // After a short read, pages reaching past what came fail WholePageAt.
        piece.resize(got);
        const std::string_view bytes(reinterpret_cast<const char*>(piece.data()), piece.size());
        for (size_t at = static_cast<size_t>(end - scan.start); at > 0;) {
            const size_t capture = bytes.rfind(kCapture, at - 1, sizeof kCapture);
            if (capture == std::string_view::npos)
                break;
            at = capture;
            ogg_page page;
            if (!WholePageAt(piece.data() + capture, piece.size() - capture, &page))
                continue; // it would run past the end
            if (!ChecksumHolds(page)) {
                checked += PageBytes(page);
                if (checked > good + kDamageAllowance) {
                    scan.damaged = true;
                    return scan;
                }
                continue;
            }
            good += PageBytes(page);
            // The page points into piece, so it is valid only during the visit.
            if (visitor.Visit(page, scan.start + capture)) {
                scan.found = true;
                return scan;
            }
        }
        if (tail >= kTailLimit)
            break;
    }
    return scan;
}

} // namespace ogg

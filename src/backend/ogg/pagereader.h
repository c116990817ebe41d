// Ogg pages found in bytes that may be damaged, for the video and the sound readers.
// A page start ("OggS") names a page of up to 64 KiB whose checksum must be worked out
// before a false one can be passed over, so damage that starts a false page every few
// bytes would cost thousands of times its size. The reader bounds the bytes it
// checksums for false pages by the bytes of the good pages it has found, plus an
// allowance: however the false starts are laid out (with a valid page among them or
// not), damage costs at worst about the good bytes once, and then counts as the end of
// the usable bytes. Bytes that start no page at all cost only the search for the next
// start; a reader may also give up after a stretch of them.
#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ogg {

// The longest page: a header of 27 bytes, 255 lacing values and 255 full segments.
constexpr size_t kMaxPageBytes = 27 + 255 + 255 * 255;
// Bytes of false pages that may be checksummed beyond the bytes of good pages.
constexpr uint64_t kDamageAllowance = 1 << 20;

enum class PageResult {
    Page,      // a page whose checksum holds
    NeedBytes, // more bytes are needed to tell
    Damaged,   // the bytes left are taken for damage beyond use (stays so until Reset)
};

class CPageReader {
public:
    // gapLimit > 0: the bytes passed over since the last good page (or the start) past
    // which the rest counts as damaged; 0 for no limit.
    explicit CPageReader(uint64_t gapLimit = 0);
    CPageReader(const CPageReader&) = delete;
    CPageReader& operator=(const CPageReader&) = delete;

    // Room for size more bytes after those held, then Wrote with how many came. Pages
    // taken before stay valid until the next Buffer.
    uint8_t* Buffer(size_t size);
    void Wrote(size_t size);
    // The next page of the bytes held, passing over what holds none.
    PageResult Next(ogg_page* page);
    // When no more bytes will come: passes over a page start whose page would run
    // past the last byte (a false start, or a page the bytes were cut inside), so that
    // the bytes after it are looked at too. True when there was one.
    bool SkipUnfinished();
    // The offset of the first byte not yet taken or passed over, counted from the
    // first byte written since the construction or the last Reset.
    uint64_t Consumed() const { return m_consumed; }
    // Bytes held that are not taken or passed over yet.
    size_t Held() const { return m_end - m_begin; }
    uint64_t GoodBytes() const { return m_good; }
    // Forgets the bytes held and what was found.
    void Reset();
    // Reset, and gives the memory that held the bytes back.
    void Release();

private:
    void Pass(size_t bytes);

    std::vector<uint8_t> m_data;
    size_t m_begin = 0;     // the first byte not yet looked at
    size_t m_end = 0;       // after the last byte written
    uint64_t m_consumed = 0;
    uint64_t m_good = 0;    // bytes of good pages
    uint64_t m_checked = 0; // bytes of false pages checksummed
    uint64_t m_gap = 0;     // bytes passed over since the last good page
    uint64_t m_gapLimit;
    bool m_damaged = false;
};

// Reads up to size bytes at an offset of a source; how many came (0 at its end or on a
// failure).
using ReadAt = std::function<size_t(uint64_t offset, uint8_t* buffer, size_t size)>;

// What a scan back from the end of a source is told of each page it finds.
class CTailVisitor {
public:
    virtual ~CTailVisitor() = default;
    // A good page at that offset, after every page that follows it in the file; true
    // when the scan has found what it looks for.
    virtual bool Visit(const ogg_page& page, uint64_t offset) = 0;
};

// How far back a tail scan reads: in pieces that grow from kTailBlock until the tail
// read is kTailLimit long.
constexpr size_t kTailBlock = 65536;
constexpr size_t kTailLimit = 4 << 20;

struct TailScan {
    bool found = false;   // the visitor found what it looks for
    bool damaged = false; // false pages ran out the budget before it did
    uint64_t start = 0;   // the first byte looked at (0: the whole source)
};

// Looks for pages back from the end of a source of size bytes, the last first, up to
// kTailLimit bytes back, until the visitor has found what it looks for. Only the
// pages are read that the scan passes, so damage before the last pages costs
// nothing; a page start whose page would run past the end is passed over unchecked.
TailScan ScanTail(const ReadAt& read, uint64_t size, CTailVisitor& visitor);

} // namespace ogg

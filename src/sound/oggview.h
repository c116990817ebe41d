// The bytes of a sound file that its decoder is given. libvorbisfile looks for a file's
// last page by stepping back 64 KiB at a time and reading on to the end after every
// step, so bytes after the sound (zeros, damage, pages of a stream nobody knows) cost it
// the square of their size; and it checksums every false page start it reads, of which
// damage can hold one every few bytes. So the view ends at the end of the last good page
// of the file's streams, found by a scan back from the end or, where that cannot tell
// (no such page near the end, or pages of other streams after it), by reading the
// file's pages once from its start; and every byte it gives the decoder has passed a
// page reader whose account of what false pages cost ends the view at heavy damage.
// The headers of the file's Vorbis streams must lie in its first MiB, and it may begin
// with at most kMostStreams streams. The decoder opens every link of a chain it is
// given and holds each link's headers, so a chain ends for it before the link that
// would make more than kMostStreams Vorbis streams, or more than kHeaderBytes of their
// headers in all. Every byte read from the file is counted.
#pragma once

#include "backend/ogg/pagereader.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <string>
#include <vector>

class COggView {
public:
    // The decoder's callbacks over a view; the data source is the view.
    static const ov_callbacks kCallbacks;
    // Bytes without a good page after which the rest is taken for damage.
    static constexpr uint64_t kGapLimit = 1 << 20;
    // The headers of a Vorbis stream lie within this many bytes of its first page, and
    // the headers of all the Vorbis streams of a chain are no more than this together.
    static constexpr uint64_t kHeaderBytes = 1 << 20;
    // The streams a file may begin with, and the Vorbis streams of a chain the decoder
    // is given, at most.
    static constexpr size_t kMostStreams = 16;

    // How the view ends a chain: with its last link, or before a later link, and why.
    enum class ChainEnd { Whole, TooManyStreams, TooManyHeaders };

    // Looks at the file through the source's callbacks; false, with the reason (as
    // "is not Ogg Vorbis", to follow the sound's name), when the file cannot be a
    // sound. Either way the source stays open: the view's close callback closes it.
    bool Open(void* source, const ov_callbacks& inner, std::string* problem);

    // The last page of the sound's stream is not its end-of-stream page.
    bool IsCutShort() const { return m_cutShort; }
    // The view ends before a link of the chain, and why.
    ChainEnd GetChainEnd() const { return m_chainEnd; }
    // What cuts it short is damage (or a long stretch without pages) the view ends at.
    bool EndsAtDamage() const { return m_endsAtDamage; }
    // The total that the last page of the one Vorbis stream gives agrees with the page
    // before it, so the stream may be taken at its word.
    bool IsTotalTrusted() const { return m_totalTrusted; }
    // Damage met while the decoder read ended the view there.
    bool MetDamage() const { return m_metDamage; }
    uint64_t BytesRead() const { return m_bytesRead; }
    // Gives back the memory the reading held, once the decoder is done with the view;
    // what the view found stays to be asked.
    void Release();

private:
    struct Stream;
    class CForward;

    // The source's bytes at an offset, counted.
    size_t ReadAt(uint64_t offset, uint8_t* buffer, size_t size);
    size_t Read(void* destination, size_t size, size_t count);
    int Seek(ogg_int64_t offset, int origin);
    int Close();
    long Tell() const;
    uint64_t End() const { return m_hardEnd < m_end ? m_hardEnd : m_end; }
    // Reads and checks the next bytes of the view; false when none are left.
    bool Advance();
    void Restart(uint64_t at);

    void* m_source = nullptr;
    ov_callbacks m_inner{};
    bool m_seekable = false;
    uint64_t m_innerAt = 0;   // where the source stands
    uint64_t m_bytesRead = 0;
    uint64_t m_end = 0;       // the view's end, from the opening
    uint64_t m_hardEnd = UINT64_MAX; // where damage met while reading ended it
    bool m_cutShort = false;
    bool m_endsAtDamage = false;
    bool m_totalTrusted = false;
    bool m_metDamage = false;
    bool m_unreadable = false; // a read of the file came short of the view's end
    ChainEnd m_chainEnd = ChainEnd::Whole;

    // The decoder's reading: bytes from m_aheadStart are held in m_ahead; those before
    // m_settled have been looked at by m_guard and may be given out.
    uint64_t m_position = 0;
    uint64_t m_aheadStart = 0;
    uint64_t m_scanStart = 0; // where m_guard began
    uint64_t m_scanAt = 0;    // the next byte to read
    uint64_t m_settled = 0;
    std::vector<uint8_t> m_ahead;
    ogg::CPageReader m_guard{kGapLimit};
};

// Decoding Ogg Vorbis into sound buffers, whole or streamed in two halves.
//
// A streamed sound follows its play cursor by the buffer's count of frames played and
// knows the stream offset where the decoded data ends, so it stops exactly there
// whether the file ends inside a half or at a half's end, even when an update comes
// late; after a stall longer than the buffer lasts it moves the stream on to where the
// cursor is. Every byte of the buffer past the end of the data is zero, so nothing
// stale is heard in the frame before the stop. A whole sound is decoded into storage
// sized from the decoder's total, which the buffer then takes over, so a long sound is
// never held twice.
#include "sound/sound.h"

#include "backend/sys/loosefile.h"
#include "base/warning.h"
#include "files/datastream.h"
#include "sound/soundmanager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMaxNameLength = 255;
constexpr uint32_t kWholePiece = 262144;

// The standard file functions as decoder callbacks (64-bit seek).
size_t FileRead(void* destination, size_t size, size_t count, void* file)
{
    return std::fread(destination, size, count, static_cast<FILE*>(file));
}

int FileSeek(void* file, ogg_int64_t offset, int origin)
{
    return fseeko(static_cast<FILE*>(file), static_cast<off_t>(offset), origin);
}

int FileClose(void* file)
{
    return std::fclose(static_cast<FILE*>(file));
}

long FileTell(void* file)
{
    return std::ftell(static_cast<FILE*>(file));
}

const ov_callbacks kFileCallbacks = {FileRead, FileSeek, FileClose, FileTell};

// False page starts in a row past which the rest of a file is taken for damaged.
constexpr int kMaxFalseCaptures = 256;

size_t BoundedRead(void* destination, size_t size, size_t count, void* view)
{
    auto* bounded = static_cast<CBoundedSource*>(view);
    const long at = bounded->inner.tell_func(bounded->source);
    if (at < 0 || at >= bounded->end || size == 0)
        return 0;
    const auto left = static_cast<size_t>(bounded->end - at);
    const size_t wanted = count > left / size ? left / size : count;
    return bounded->inner.read_func(destination, size, wanted, bounded->source);
}

int BoundedSeek(void* view, ogg_int64_t offset, int origin)
{
    auto* bounded = static_cast<CBoundedSource*>(view);
    if (origin == SEEK_END)
        return bounded->inner.seek_func(bounded->source, bounded->end + offset, SEEK_SET);
    return bounded->inner.seek_func(bounded->source, offset, origin);
}

int BoundedClose(void* view)
{
    auto* bounded = static_cast<CBoundedSource*>(view);
    return bounded->inner.close_func ? bounded->inner.close_func(bounded->source) : 0;
}

long BoundedTell(void* view)
{
    auto* bounded = static_cast<CBoundedSource*>(view);
    return bounded->inner.tell_func(bounded->source);
}

const ov_callbacks kBoundedCallbacks = {BoundedRead, BoundedSeek, BoundedClose, BoundedTell};

// Files longer than this are given to the decoder whole, unread: one more reading of
// a long movie's soundtrack would hold its start by a large fraction of a second.
constexpr long kLongestPageScan = 32L << 20;

// Reads the source from its start, counting false page starts in a row: the offset
// after the last page before too many of them, or the offset of the end; -1 for a
// source that cannot seek or is longer than kLongestPageScan. Leaves the source at its
// start. A page is checked once, so a sound file costs one more reading.
ogg_int64_t PagesEnd(void* source, const ov_callbacks& callbacks)
{
    if (!callbacks.seek_func || !callbacks.tell_func || callbacks.seek_func(source, 0, SEEK_END) != 0)
        return -1;
    const long length = callbacks.tell_func(source);
    if (callbacks.seek_func(source, 0, SEEK_SET) != 0 || length < 0 || length > kLongestPageScan)
        return -1;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_int64_t consumed = 0, pagesEnd = 0;
    int captures = 0;
    bool damaged = false;
    for (;;) {
        ogg_page page;
        const bool atCapture =
            sync.fill - sync.returned >= 4 && std::memcmp(sync.data + sync.returned, "OggS", 4) == 0;
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result > 0) {
            consumed += result;
            pagesEnd = consumed;
            captures = 0;
            continue;
        }
        if (result < 0) {
            consumed -= result;
            if (atCapture && ++captures >= kMaxFalseCaptures) {
                damaged = true;
                break;
            }
            continue;
        }
        char* buffer = ogg_sync_buffer(&sync, 65536);
        const size_t n = buffer ? callbacks.read_func(buffer, 1, 65536, source) : 0;
        if (n == 0)
            break;
        ogg_sync_wrote(&sync, static_cast<long>(n));
    }
    ogg_sync_clear(&sync);
    const long size = callbacks.tell_func(source);
    callbacks.seek_func(source, 0, SEEK_SET);
    return damaged ? pagesEnd : size;
}

} // namespace

bool CSound::OpenDecoder(void* source, const ov_callbacks& callbacks)
{
    m_bounded.source = source;
    m_bounded.inner = callbacks;
    m_bounded.end = PagesEnd(source, callbacks);
    if (m_bounded.end < 0)
        return ov_open_callbacks(source, &m_decoder, nullptr, 0, callbacks) == 0;
    return ov_open_callbacks(&m_bounded, &m_decoder, nullptr, 0, kBoundedCallbacks) == 0;
}

size_t OggArchiveRead(void* destination, size_t size, size_t count, void* stream)
{
    return ReadDataStream(destination, size, count, static_cast<CDataStream*>(stream));
}

int OggArchiveSeek(void* stream, ogg_int64_t offset, int origin)
{
    return SeekDataStream(static_cast<CDataStream*>(stream), static_cast<int32_t>(offset), origin);
}

int OggArchiveClose(void* stream)
{
    return CloseDataStream(static_cast<CDataStream*>(stream));
}

long OggArchiveTell(void* stream)
{
    return TellDataStream(static_cast<CDataStream*>(stream));
}

CSound::CSound() = default;

CSound::~CSound()
{
    Free();
    m_decoded.clear();
    m_decoded.shrink_to_fit();
}

void CSound::SetName(const char* name)
{
    m_name.assign(name ? name : "");
    if (m_name.size() > kMaxNameLength)
        m_name.resize(kMaxNameLength);
}

bool CSound::Load(const char* path, bool streamed, bool looping)
{
    SetName(path);
    m_streamed = streamed;
    m_looping = looping;
    m_failure.clear();
    if (m_streamed ? LoadStreamed() : LoadWhole())
        return true;
    if (g_SoundManager)
        g_SoundManager->TellUnplayable(m_name, m_failure.empty() ? "cannot be decoded" : m_failure);
    return false;
}

bool CSound::RewindDecoder()
{
    if (!ov_seekable(&m_decoder))
        return true; // read once from the start as it comes
    // Seeking to the page of the first sample finds that page itself, without decoding
    // anything (a decoder that cannot start must not be run); it fails where the first
    // page after the headers belongs to another stream, which a seek to the first byte
    // then passes over. (A seek to the first byte alone loses a first stream of a
    // chained file that has several pages.)
    if (ov_pcm_seek_page(&m_decoder, 0) == 0 || ov_raw_seek(&m_decoder, 0) == 0)
        return true;
    m_failure = "cannot be decoded";
    return false;
}

bool CSound::TakeFormat()
{
    m_info = ov_info(&m_decoder, -1);
    (void)ov_comment(&m_decoder, -1);
    if (!m_info) {
        m_failure = "cannot be decoded";
        return false;
    }
    if (m_info->channels < 1 || m_info->channels > 2) {
        m_failure = "has " + std::to_string(m_info->channels) + " channels";
        return false;
    }
    if (m_info->rate < audio::kMinRate || m_info->rate > audio::kMaxRate) {
        m_failure = "has a rate of " + std::to_string(m_info->rate) + " Hz";
        return false;
    }
    m_format.channels = m_info->channels;
    m_format.rate = static_cast<int>(m_info->rate);
    return true;
}

bool CSound::SameFormat(const vorbis_info* info) const
{
    return info && info->channels == m_format.channels && info->rate == m_format.rate;
}

long CSound::Read(unsigned char* destination, uint32_t length)
{
    // 16-bit signed little-endian output, always.
    int link = 0;
    const int request = static_cast<int>(std::min<uint32_t>(length, 0x7FFFFFFF));
    const long result = ov_read(&m_decoder, reinterpret_cast<char*>(destination), request, 0, 2, 1, &link);
    // A chained file may go on in another rate or channel count, which the buffer
    // cannot play: the sound ends where the first format does, and the bytes of the
    // other format become silence.
    if (result > 0 && !SameFormat(ov_info(&m_decoder, link))) {
        std::memset(destination, 0, static_cast<size_t>(result));
        return 0;
    }
    return result;
}

void CSound::Attach(std::unique_ptr<audio::CBuffer> buffer)
{
    m_buffer = std::move(buffer);
    if (m_buffer)
        m_buffer->SetVolume(VolumeFromFactor(m_volume));
}

bool CSound::CreateBuffer(uint32_t size)
{
    if (!g_SoundManager || !g_SoundManager->GetDevice())
        return false;
    Attach(g_SoundManager->GetDevice()->CreateBuffer(m_format, size));
    return m_buffer != nullptr;
}

bool CSound::LoadStreamed()
{
    m_file = sys::OpenLooseFile(m_name.c_str(), "rb");
    if (!m_file) {
        m_failure = "cannot be opened";
        return false;
    }
    if (!OpenDecoder(m_file, kFileCallbacks)) {
        m_failure = "is not Ogg Vorbis";
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    m_decoderOpen = true;

    m_endOfFile = false;
    uint32_t decoded = 0;
    void* area = nullptr;
    if (TakeFormat() && RewindDecoder() && CreateBuffer(kStreamBufferBytes) && m_buffer->Lock(0, kStreamBufferBytes, &area)) {
        decoded = DecodeInto(static_cast<unsigned char*>(area), kStreamBufferBytes);
        m_buffer->Unlock();
        if (decoded == 0)
            m_failure = "holds no sound";
    }
    if (decoded == 0) {
        // No buffer, or a file that decodes to nothing: nothing could ever play.
        m_buffer.reset();
        ov_clear(&m_decoder); // closes the file
        m_decoderOpen = false;
        m_file = nullptr;
        m_info = nullptr;
        return false;
    }
    m_currentHalf = 0;
    m_decodedTotal = decoded;
    m_halfStart = 0;
    m_loaded = true;
    return true;
}

bool CSound::LoadWhole()
{
    m_dataStream = OpenDataStream(m_name.c_str(), "rb");
    if (!m_dataStream) {
        m_failure = "cannot be opened";
        return false;
    }
    if (!g_SoundManager ||
        !OpenDecoder(m_dataStream, g_SoundManager->GetArchiveCallbacks())) {
        m_failure = "is not Ogg Vorbis";
        CloseDataStream(m_dataStream);
        m_dataStream = nullptr;
        return false;
    }
    // A format no buffer can take is refused before decoding anything.
    bool ok = TakeFormat() && RewindDecoder() && DecodeWhole();
    if (ok) {
        // The buffer takes the samples over as they stand.
        Attach(g_SoundManager->GetDevice() ? g_SoundManager->GetDevice()->CreateBuffer(m_format, std::move(m_decoded))
                                           : nullptr);
        ok = m_buffer != nullptr;
    }
    m_decoded.clear();
    m_decoded.shrink_to_fit();
    ov_clear(&m_decoder); // closes the data stream
    m_dataStream = nullptr;
    m_info = nullptr;
    if (!ok)
        return false;
    m_loaded = true;
    return true;
}

uint64_t CSound::ExpectedBytes()
{
    if (!ov_seekable(&m_decoder))
        return 0;
    const uint64_t frameBytes = static_cast<uint64_t>(m_format.BlockAlign());
    uint64_t bytes = 0;
    for (long link = 0; link < ov_streams(&m_decoder) && SameFormat(ov_info(&m_decoder, static_cast<int>(link)));
         ++link) {
        const ogg_int64_t frames = ov_pcm_total(&m_decoder, static_cast<int>(link));
        if (frames < 0 || static_cast<uint64_t>(frames) > audio::kMaxBufferBytes / frameBytes)
            return 0;
        bytes += static_cast<uint64_t>(frames) * frameBytes;
        if (bytes > audio::kMaxBufferBytes)
            return 0; // a claim no buffer could hold: the decoding itself tells
    }
    return bytes;
}

bool CSound::DecodeWhole()
{
    // Room for what the decoder's total promises, taken before anything is decoded, so
    // the samples are decoded straight into their place. A total that promised too
    // little makes the storage grow; one that promised too much is given back.
    m_decoded.clear();
    m_decoded.reserve(ExpectedBytes() / 2);
    unsigned char probe[4096]; // a read past the promised room: the end, or more to come
    for (;;) {
        const size_t room = m_decoded.capacity() - m_decoded.size();
        long result = 0;
        if (room > 0) {
            const size_t old = m_decoded.size();
            m_decoded.resize(old + std::min<size_t>(room, kWholePiece / 2));
            result = Read(reinterpret_cast<unsigned char*>(m_decoded.data() + old),
                          static_cast<uint32_t>(2 * (m_decoded.size() - old)));
            m_decoded.resize(old + (result > 0 ? static_cast<size_t>(result) / 2 : 0));
        } else {
            result = Read(probe, sizeof probe);
            if (result > 0) {
                const auto* samples = reinterpret_cast<const int16_t*>(probe);
                m_decoded.insert(m_decoded.end(), samples, samples + result / 2);
            }
        }
        if (result <= 0)
            break; // the end of the file, or a decoding error, ends a whole sound
        if (2 * static_cast<uint64_t>(m_decoded.size()) > audio::kMaxBufferBytes) {
            m_failure = "is longer than a sound buffer holds";
            return false;
        }
    }
    if (m_decoded.empty()) {
        m_failure = "holds no sound";
        return false;
    }
    if (m_decoded.capacity() - m_decoded.size() > kWholePiece / 2)
        m_decoded.shrink_to_fit();
    return true;
}

uint32_t CSound::DecodeInto(unsigned char* destination, uint32_t length)
{
    uint32_t decoded = 0;
    int errors = 0;
    while (decoded < length) {
        const long result = Read(destination + decoded, length - decoded);
        if (result == 0) {
            m_endOfFile = true;
            break;
        }
        if (result < 0) {
            DebugNote(WarnArea::kSound, "\"%s\": decode error %ld", m_name.c_str(), result);
            // Only a gap in the data can be read past; after any other error the
            // decoder's state is not fit to be read again (it can crash).
            if (result != OV_HOLE || ++errors >= kMaxDecodeErrors) {
                m_endOfFile = true;
                break;
            }
            continue;
        }
        errors = 0;
        decoded += static_cast<uint32_t>(result);
    }
    return decoded;
}

void CSound::Play()
{
    m_paused = false;
    if (m_buffer)
        m_buffer->Play(m_looping || m_streamed);
}

void CSound::Pause()
{
    if (!m_buffer)
        return;
    if (m_buffer->IsPlaying())
        m_paused = true;
    m_buffer->Stop();
}

void CSound::Stop()
{
    if (m_buffer)
        m_buffer->Stop();
    m_paused = false;
}

bool CSound::Restart()
{
    if (!m_streamed) {
        if (m_buffer)
            m_buffer->SetCurrentPosition(0);
        return m_buffer != nullptr;
    }
    const bool wasPaused = m_paused;
    const std::string path = m_name;
    Free();
    if (!Load(path.c_str(), true, m_looping))
        return false;
    // The new buffer has not started: a paused sound only keeps its mark.
    if (wasPaused)
        m_paused = true;
    else
        Play();
    return true;
}

bool CSound::IsPlaying() const
{
    return m_buffer && m_buffer->IsPlaying();
}

bool CSound::IsFinished() const
{
    // A sound left without a buffer (its restart could not reopen the file) is over.
    if (!m_buffer)
        return true;
    return !m_buffer->IsPlaying() && !m_paused;
}

bool CSound::Update()
{
    if (!m_buffer)
        return false;
    if (m_paused)
        return true;
    if (m_streamed)
        FollowCursor();
    return !IsFinished();
}

void CSound::FollowCursor()
{
    const uint64_t played = m_buffer->GetPlayedFrames() * static_cast<uint64_t>(m_format.BlockAlign());
    const auto ended = [&] { return m_endOfFile && played >= m_decodedTotal; };
    if (!m_endOfFile && played >= m_halfStart + 3 * static_cast<uint64_t>(kStreamHalfBytes))
        SkipStalledHalves(played);
    // Normally one half at a time; after a stall, also the half the cursor is in.
    while (!ended() && played >= m_halfStart + kStreamHalfBytes)
        Refill();
    if (ended())
        m_buffer->Stop();
}

void CSound::SkipStalledHalves(uint64_t played)
{
    // The game stalled while the cursor ran on through both halves and into stale data.
    // The halves it ran through are passed over in the file, so that the two refills
    // that follow put in the half it is in, and the next, what it would play there had
    // every refill come in time.
    const uint64_t halves = (played - m_halfStart) / kStreamHalfBytes - 2;
    const uint64_t bytes = halves * kStreamHalfBytes;
    const ogg_int64_t at = ov_pcm_tell(&m_decoder);
    const auto frames = static_cast<ogg_int64_t>(bytes / static_cast<uint64_t>(m_format.BlockAlign()));
    if (at < 0 || ov_pcm_seek(&m_decoder, at + frames) != 0) {
        m_endOfFile = true; // the file ended in the part passed over
        return;
    }
    m_decodedTotal += bytes;
    m_halfStart += bytes;
    m_currentHalf ^= static_cast<uint32_t>(halves & 1);
}

void CSound::Refill()
{
    if (!m_streamed || !m_buffer)
        return;
    m_scratch.resize(kStreamHalfBytes);
    const uint32_t decoded = m_endOfFile ? 0 : DecodeInto(m_scratch.data(), kStreamHalfBytes);
    // The whole half is written: what follows the last decoded byte becomes silence.
    std::fill(m_scratch.begin() + decoded, m_scratch.end(), 0);
    const uint32_t offset = m_currentHalf == 0 ? 0 : kStreamHalfBytes;
    void* area = nullptr;
    if (m_buffer->Lock(offset, kStreamHalfBytes, &area)) {
        std::memcpy(area, m_scratch.data(), kStreamHalfBytes);
        m_buffer->Unlock();
    }
    m_decodedTotal += decoded;
    m_currentHalf ^= 1;
    m_halfStart += kStreamHalfBytes;
}

long CSound::VolumeFromFactor(float factor)
{
    if (factor >= 1.0f)
        return audio::kVolumeFull;
    if (!(factor > 0.0f))
        return audio::kVolumeSilent; // 0, below 0, or not a number
    // Single precision on purpose: the option steps were tuned on these values
    // (0.1 gives -2250, 0.6 gives -999).
    const float attenuation = 1.0f - factor;
    const float hundredths = attenuation * -2500.0f;
    return static_cast<long>(hundredths);
}

void CSound::SetVolume(float factor)
{
    m_volume = factor;
    if (m_buffer)
        m_buffer->SetVolume(VolumeFromFactor(factor));
}

void CSound::Free()
{
    if (!m_loaded)
        return;
    if (m_streamed && m_decoderOpen) {
        ov_clear(&m_decoder); // closes the file once
        m_decoderOpen = false;
        m_file = nullptr;
    }
    if (m_buffer) {
        m_buffer->Stop();
        m_buffer.reset();
    }
    m_info = nullptr;
    m_decoded.clear();
    m_loaded = false; // the scratch half stays for the reload of a restart
}

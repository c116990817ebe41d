// Decoding Ogg Vorbis into sound buffers, whole or streamed in two halves.
//
// A streamed sound follows its play cursor by the buffer's count of frames played and
// knows the stream offset where the decoded data ends, so it stops exactly there
// whether the file ends inside a half or at a half's end, even when an update comes
// late; after a stall longer than the buffer lasts it moves the stream on to where the
// cursor is. Every byte of the buffer past the end of the data is zero, so nothing
// stale is heard in the frame before the stop. A looping stream never ends: the pass
// that reaches the end of the file is followed in the same half by the next, from the
// loop kept in memory when it is short, else from the file's start; only a file that
// can no longer be read ends it (and the manager's restart then finds that). A whole
// sound is decoded into storage sized from the decoder's total where that can be
// believed (and refused at once when the total is more than a buffer holds), else
// grown in steps that remap rather than copy, so a long sound is never held twice.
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
// The steps a whole sound's storage grows by, at least, where its total cannot be believed.
constexpr size_t kWholeStep = 4 << 20;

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

} // namespace

bool CSound::OpenDecoder(void* source, const ov_callbacks& callbacks)
{
    if (!m_view.Open(source, callbacks, &m_failure))
        return false;
    if (ov_open_callbacks(&m_view, &m_decoder, nullptr, 0, COggView::kCallbacks) != 0) {
        m_failure = "is not Ogg Vorbis";
        return false;
    }
    const double seconds = std::max(0.0, ov_time_total(&m_decoder, -1));
    if (m_view.IsCutShort())
        TellOnce(m_view.EndsAtDamage() ? "is damaged" : "is cut short", seconds);
    if (m_view.GetChainEnd() == COggView::ChainEnd::TooManyStreams) {
        const std::string what = "chains more than " + std::to_string(COggView::kMostStreams) + " streams";
        TellOnce(what.c_str(), seconds);
    } else if (m_view.GetChainEnd() == COggView::ChainEnd::TooManyHeaders) {
        const std::string what =
            "chains more than " + std::to_string(COggView::kHeaderBytes >> 20) + " MiB of stream headers";
        TellOnce(what.c_str(), seconds);
    }
    return true;
}

void CSound::TellOnce(const char* what, double seconds)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s after %.2f s; it ends there", what, seconds);
    if (g_SoundManager)
        g_SoundManager->TellOnce(m_name, text);
}

double CSound::PassSeconds() const
{
    return m_format.rate > 0 ? static_cast<double>(m_passBytes) / (m_format.BlockAlign() * m_format.rate) : 0.0;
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
    m_decoded.Free();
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
    if (result > 0) {
        const vorbis_info* info = ov_info(&m_decoder, link);
        if (!SameFormat(info)) {
            std::memset(destination, 0, static_cast<size_t>(result));
            char what[96];
            std::snprintf(what, sizeof what, "changes to %ld Hz and %d channel%s", info ? info->rate : 0L,
                          info ? info->channels : 0, info && info->channels == 1 ? "" : "s");
            TellOnce(what, PassSeconds());
            return 0;
        }
        m_passBytes += static_cast<uint64_t>(result);
    } else if (result == 0 && m_view.MetDamage()) {
        TellOnce("is damaged", PassSeconds());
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
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    m_decoderOpen = true;

    m_endOfFile = false;
    m_passBytes = 0;
    m_loopSound.clear();
    m_loopHeld = false;
    m_loopLong = false;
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
    if (!g_SoundManager || !OpenDecoder(m_dataStream, g_SoundManager->GetArchiveCallbacks())) {
        CloseDataStream(m_dataStream);
        m_dataStream = nullptr;
        return false;
    }
    // A format no buffer can take is refused before decoding anything.
    m_passBytes = 0;
    bool ok = TakeFormat() && RewindDecoder() && DecodeWhole();
    if (ok) {
        // The buffer takes the samples over as they stand.
        Attach(g_SoundManager->GetDevice() ? g_SoundManager->GetDevice()->CreateBuffer(m_format, std::move(m_decoded))
                                           : nullptr);
        ok = m_buffer != nullptr;
    }
    m_decoded.Free();
    ov_clear(&m_decoder); // closes the data stream
    m_view.Release(); // a whole sound reads its file no more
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
        if (frames < 0)
            return 0;
        // Any more than a buffer holds is as good as too much.
        bytes += std::min<uint64_t>(static_cast<uint64_t>(frames), audio::kMaxBufferBytes) * frameBytes;
        bytes = std::min<uint64_t>(bytes, 2 * uint64_t{audio::kMaxBufferBytes});
    }
    return bytes;
}

bool CSound::DecodeWhole()
{
    // Room for what the decoder's total promises, taken before anything is decoded, so
    // the samples are decoded straight into their place; a total more than a buffer
    // holds is refused before anything is decoded. A total that cannot be believed (a
    // last page the one before it does not bear out, a chained file) only sizes the
    // first step; the storage then grows by steps. Room left over is given back.
    const uint64_t expected = ExpectedBytes();
    const bool believed = m_view.IsTotalTrusted() && ov_streams(&m_decoder) == 1;
    if (believed && expected > audio::kMaxBufferBytes) {
        m_failure = "is longer than a sound buffer holds";
        return false;
    }
    // The storage grows in whole frames: the decoder gives nothing into less room than
    // a frame, so room of less than a frame counts as full. A believed total has one
    // frame more, for the read that finds the end.
    const size_t frame = static_cast<size_t>(m_format.channels); // samples
    const auto inFrames = [frame](size_t samples) { return samples - samples % frame; };
    constexpr size_t kStep = kWholeStep / 2; // samples
    constexpr size_t kMost = audio::kMaxBufferBytes / 2 + 1;
    m_decoded.Free();
    const size_t first =
        static_cast<size_t>(believed ? expected / 2 + frame : std::min<uint64_t>(expected / 2, kStep));
    int errors = 0;
    for (;;) {
        if (m_decoded.Capacity() - m_decoded.Size() < frame) {
            const size_t capacity = m_decoded.Capacity();
            const size_t grown = inFrames(capacity == 0 ? std::max<size_t>(first, 1024)
                                                        : std::min(kMost, capacity + std::max(capacity / 2, kStep)));
            if (grown <= capacity || !m_decoded.Reserve(grown)) {
                m_failure = "is longer than a sound buffer holds";
                return false;
            }
        }
        const size_t old = m_decoded.Size();
        m_decoded.Resize(old + inFrames(std::min<size_t>(m_decoded.Capacity() - old, kWholePiece / 2)));
        const long result = Read(reinterpret_cast<unsigned char*>(m_decoded.Data() + old),
                                 static_cast<uint32_t>(2 * (m_decoded.Size() - old)));
        m_decoded.Resize(old + (result > 0 ? static_cast<size_t>(result) / 2 : 0));
        if (result < 0 && ReadsPast(result, &errors))
            continue;
        if (result <= 0)
            break; // the end of the file, or damage that ends it
        errors = 0;
        if (2 * static_cast<uint64_t>(m_decoded.Size()) > audio::kMaxBufferBytes) {
            m_failure = "is longer than a sound buffer holds";
            return false;
        }
    }
    if (m_decoded.Size() == 0) {
        m_failure = "holds no sound";
        return false;
    }
    m_decoded.Trim();
    return true;
}

uint32_t CSound::DecodeInto(unsigned char* destination, uint32_t length)
{
    uint32_t decoded = 0;
    int errors = 0;
    while (decoded < length) {
        if (m_loopHeld) {
            const size_t at = static_cast<size_t>(m_passBytes);
            const size_t n = std::min<size_t>(length - decoded, m_loopSound.size() - at);
            std::memcpy(destination + decoded, m_loopSound.data() + at, n);
            decoded += static_cast<uint32_t>(n);
            m_passBytes = (at + n) % m_loopSound.size();
            continue;
        }
        const uint64_t passBefore = m_passBytes;
        const long result = Read(destination + decoded, length - decoded);
        if (result < 0 && ReadsPast(result, &errors))
            continue;
        if (result <= 0) {
            if (m_looping && WrapLoop())
                continue;
            m_endOfFile = true;
            break;
        }
        errors = 0;
        // A loop is kept while what came is the pass from its start, and no longer
        // than a half; once a pass is longer, what was kept is let go, and a loop
        // known to be longer is not kept again.
        if (m_looping && !m_loopLong) {
            if (m_passBytes > kStreamHalfBytes) {
                m_loopSound.clear();
                m_loopSound.shrink_to_fit();
            } else if (m_loopSound.size() == passBefore) {
                m_loopSound.insert(m_loopSound.end(), destination + decoded, destination + decoded + result);
            }
        }
        decoded += static_cast<uint32_t>(result);
    }
    return decoded;
}

bool CSound::ReadsPast(long result, int* errors)
{
    DebugNote(WarnArea::kSound, "\"%s\": decode error %ld", m_name.c_str(), result);
    // Only a gap in the data can be read past; after any other error the decoder's
    // state is not fit to be read again (it can crash).
    if (result == OV_HOLE && ++*errors < kMaxDecodeErrors)
        return true;
    TellOnce("is damaged", PassSeconds());
    return false;
}

bool CSound::WrapLoop()
{
    // A pass that gave nothing would be followed by no more.
    if (m_passBytes == 0)
        return false;
    if (m_loopSound.size() == m_passBytes) {
        m_loopHeld = true;
        m_passBytes = 0;
        return true;
    }
    if (m_passBytes > kStreamHalfBytes)
        m_loopLong = true;
    m_loopSound.clear();
    m_loopSound.shrink_to_fit();
    if (!ov_seekable(&m_decoder) || !RewindDecoder())
        return false;
    m_passBytes = 0;
    return true;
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
    // every refill come in time. A loop goes on at its place in the loop.
    const uint64_t halves = (played - m_halfStart) / kStreamHalfBytes - 2;
    const uint64_t bytes = halves * kStreamHalfBytes;
    const auto frameBytes = static_cast<uint64_t>(m_format.BlockAlign());
    uint64_t target = m_passBytes + bytes;
    if (m_loopHeld) {
        m_passBytes = target % m_loopSound.size();
    } else {
        const uint64_t loopBytes = m_looping ? ExpectedBytes() : 0;
        if (loopBytes > 0)
            target %= loopBytes;
        m_loopSound.clear();
        if (ov_pcm_seek(&m_decoder, static_cast<ogg_int64_t>(target / frameBytes)) != 0) {
            m_endOfFile = true; // the file ended in the part passed over
            return;
        }
        m_passBytes = target - target % frameBytes;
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
    m_decoded.Free();
    m_loopSound.clear();
    m_loopHeld = false;
    m_loaded = false; // the scratch half stays for the reload of a restart
}

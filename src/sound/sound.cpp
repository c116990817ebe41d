// Decoding Ogg Vorbis into sound buffers, whole or streamed in two halves.
//
// A streamed sound follows its play cursor as an unwrapped count of stream bytes and
// knows the stream offset where the decoded data ends, so it stops exactly there
// whether the file ends inside a half or at a half's end, even when an update comes
// late. Every byte of the buffer past the end of the data is zero, so nothing stale is
// heard in the frame before the stop.
#include "sound/sound.h"

#include "backend/sys/loosefile.h"
#include "files/datastream.h"
#include "files/helpers.h"
#include "sound/soundmanager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMaxNameLength = 255;
constexpr uint32_t kWholePiece = 262144;

// 16-bit signed little-endian output, always.
long ReadDecoder(OggVorbis_File* decoder, unsigned char* destination, uint32_t length)
{
    int bitstream = 0;
    const int request = static_cast<int>(std::min<uint32_t>(length, 0x7FFFFFFF));
    return ov_read(decoder, reinterpret_cast<char*>(destination), request, 0, 2, 1, &bitstream);
}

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
    return m_streamed ? LoadStreamed() : LoadWhole();
}

bool CSound::CreateBuffer(uint32_t size)
{
    if (!g_SoundManager || !g_SoundManager->GetDevice() || !m_info)
        return false;
    if (m_info->channels < 1 || m_info->rate <= 0 || m_info->rate > audio::kMaxRate)
        return false;
    audio::BufferFormat format;
    format.channels = m_info->channels;
    format.rate = static_cast<int>(m_info->rate);
    m_buffer = g_SoundManager->GetDevice()->CreateBuffer(format, size);
    return m_buffer != nullptr;
}

bool CSound::LoadStreamed()
{
    m_file = sys::OpenLooseFile(m_name.c_str(), "rb");
    if (!m_file) {
        WriteDebugLog("fopen unable to open file '%s'", m_name.c_str());
        return false;
    }
    if (ov_open_callbacks(m_file, &m_decoder, nullptr, 0, kFileCallbacks) < 0) {
        WriteDebugLog("ov_open_callbacks unable to open file '%s'", m_name.c_str());
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    m_decoderOpen = true;
    m_info = ov_info(&m_decoder, -1);
    (void)ov_comment(&m_decoder, -1);

    m_endOfFile = false;
    uint32_t decoded = 0;
    void* area = nullptr;
    if (CreateBuffer(kStreamBufferBytes) && m_buffer->Lock(0, kStreamBufferBytes, &area)) {
        decoded = DecodeInto(static_cast<unsigned char*>(area), kStreamBufferBytes);
        m_buffer->Unlock();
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
    m_played = 0;
    m_halfStart = 0;
    m_lastCursor = 0;
    m_loaded = true;
    return true;
}

bool CSound::LoadWhole()
{
    m_dataStream = OpenDataStream(m_name.c_str(), "rb");
    if (!m_dataStream) {
        WriteDebugLog("ov_open_callbacks unable to open file '%s'", m_name.c_str());
        return false;
    }
    if (!g_SoundManager ||
        ov_open_callbacks(m_dataStream, &m_decoder, nullptr, 0, g_SoundManager->GetArchiveCallbacks()) < 0) {
        WriteDebugLog("ov_open_callbacks unable to open file '%s'", m_name.c_str());
        CloseDataStream(m_dataStream);
        m_dataStream = nullptr;
        return false;
    }
    m_info = ov_info(&m_decoder, -1);
    (void)ov_comment(&m_decoder, -1);

    // A format no buffer can take is refused before decoding anything.
    bool ok = m_info && m_info->channels >= 1 && m_info->channels <= 2;
    m_decoded.clear();
    std::vector<unsigned char> piece(ok ? kWholePiece : 0);
    bool more = ok;
    while (more) {
        uint32_t filled = 0;
        while (filled < kWholePiece) {
            const long result = ReadDecoder(&m_decoder, piece.data() + filled, kWholePiece - filled);
            if (result <= 0) {
                more = false; // the end of the file, or a decoding error, ends a whole sound
                break;
            }
            filled += static_cast<uint32_t>(result);
        }
        m_decoded.insert(m_decoded.end(), piece.begin(), piece.begin() + filled);
        if (m_decoded.size() > audio::kMaxBufferBytes) {
            ok = false; // larger than any buffer
            break;
        }
    }

    void* area = nullptr;
    const uint32_t size = static_cast<uint32_t>(std::min<size_t>(m_decoded.size(), audio::kMaxBufferBytes));
    ok = ok && size > 0 && CreateBuffer(size) && m_buffer->Lock(0, size, &area);
    if (ok) {
        std::memcpy(area, m_decoded.data(), size);
        m_buffer->Unlock();
    } else {
        m_buffer.reset();
    }
    // The decoded bytes live in the buffer now.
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

uint32_t CSound::DecodeInto(unsigned char* destination, uint32_t length)
{
    uint32_t decoded = 0;
    int errors = 0;
    while (decoded < length) {
        const long result = ReadDecoder(&m_decoder, destination + decoded, length - decoded);
        if (result == 0) {
            m_endOfFile = true;
            break;
        }
        if (result < 0) {
            WriteDebugLog("Stream Error - ov_read function returned less than 0");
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
    if (m_buffer)
        m_buffer->Stop();
    m_paused = true;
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
    if (wasPaused)
        Pause();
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

bool CSound::HasLeftCurrentHalf()
{
    const uint32_t cursor = m_buffer->GetCurrentPosition();
    m_played += (cursor + kStreamBufferBytes - m_lastCursor) % kStreamBufferBytes;
    m_lastCursor = cursor;
    return m_played >= m_halfStart + kStreamHalfBytes;
}

bool CSound::Update()
{
    if (!m_buffer)
        return false;
    if (m_paused)
        return true;
    if (m_streamed) {
        const bool left = HasLeftCurrentHalf();
        if (m_endOfFile && m_played >= m_decodedTotal)
            m_buffer->Stop();
        else if (left)
            Refill();
    }
    return !IsFinished();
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

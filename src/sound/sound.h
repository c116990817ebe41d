// One Ogg Vorbis file on one sound buffer. A whole sound is decoded completely from
// the data archives into a buffer of exactly its size; a streamed sound is decoded from
// a loose file piece by piece into a looping buffer of two halves, the half the play
// cursor has left being refilled on the next update. A looping stream goes back to the
// start of its file while it fills a half, so its loop has no gap. The decoder reads
// every file through a view (oggview.h) that bounds what bytes after the sound, damage
// and headers can cost. Only the sound manager creates, steps and deletes sounds.
#pragma once

#include "backend/audio/device.h"
#include "sound/oggview.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct CDataStream;

// Decoder callbacks over archive data streams (the data source is a CDataStream).
size_t OggArchiveRead(void* destination, size_t size, size_t count, void* stream);
int OggArchiveSeek(void* stream, ogg_int64_t offset, int origin);
int OggArchiveClose(void* stream);
long OggArchiveTell(void* stream);

// Streamed buffer layout: two halves, played looping.
constexpr uint32_t kStreamHalfBytes = 0x40000;
constexpr uint32_t kStreamBufferBytes = 2 * kStreamHalfBytes;
// Gaps in the data in a row that count as the end of the file.
constexpr int kMaxDecodeErrors = 8;

class CSound {
public:
    CSound();
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Ready to play: true on success. A file that cannot be opened or decoded, or that
    // decodes to no bytes, fails, and the manager tells it once. A chained file ends
    // where a stream of another rate or channel count would begin, or before a link
    // past the chain's bounds (oggview.h); that, a sound cut short and one that ends
    // at damage are told once each.
    bool Load(const char* path, bool streamed, bool looping);
    // From the current position, looping when looped or streamed; clears the paused mark.
    void Play();
    // Stops the buffer; marks the sound paused only when it still played, so a sound
    // whose buffer has just ended stays finished.
    void Pause();
    void Stop();
    // Streamed: reloads the file and plays it (or leaves it paused if it was). Whole:
    // rewinds only. False when the file could not be reloaded; the sound then has no
    // buffer and counts as finished.
    bool Restart();
    bool IsPlaying() const;
    bool IsPaused() const { return m_paused; }
    // Not playing and not paused (or without a buffer at all).
    bool IsFinished() const;
    // The per-frame step: refills a streamed sound; false once the sound has finished.
    bool Update();
    // Factor 0..1 (clamped) to hundredths of a decibel on the buffer. The sound keeps
    // it: every buffer it makes later (a restarted stream's) starts at it.
    void SetVolume(float factor);
    // Releases the decoder, buffer and file.
    void Free();

    void SetName(const char* name);
    const std::string& GetName() const { return m_name; }
    bool IsStreamed() const { return m_streamed; }
    bool IsLooping() const { return m_looping; }
    int GetGroup() const { return m_group; }
    void SetGroup(int group) { m_group = group; }

    // The hundredths of a decibel for a volume factor.
    static long VolumeFromFactor(float factor);
    // Every byte read from the file since the last load began.
    uint64_t GetBytesRead() const { return m_view.BytesRead(); }

private:
    bool LoadStreamed();
    bool LoadWhole();
    // Puts the decoder at the first sample of the file. Where its opening leaves it, a
    // stream whose only page of sound is not the first page after its headers (a
    // soundtrack behind a video's page, the short first stream of a chained file) is
    // passed over unheard. False when neither way of seeking can get there.
    bool RewindDecoder();
    // The first stream's format; false (with the reason) when no buffer can take it.
    bool TakeFormat();
    bool SameFormat(const vorbis_info* info) const;
    // One decoder read; 0 at the end of the file and where a chained file's next
    // stream has another format (told once, as damage that ends the file is).
    long Read(unsigned char* destination, uint32_t length);
    // Tells what cuts the sound short, once for its path.
    void TellOnce(const char* what, double seconds);
    double PassSeconds() const;
    // The bytes the decoder's total promises for the streams of the first format; 0
    // when it tells none.
    uint64_t ExpectedBytes();
    bool DecodeWhole();
    void Refill();
    // Decodes up to length bytes; stops at the end of the file, or for a loop goes on
    // from its start. A gap in the data is read past up to kMaxDecodeErrors times in a
    // row; more gaps, or any other decoder error, count as the end of the file (of the
    // pass, for a loop).
    uint32_t DecodeInto(unsigned char* destination, uint32_t length);
    // After a decoder error: true when it is a gap that may be read past (up to
    // kMaxDecodeErrors in a row, counted in *errors); else the sound ends at it,
    // told once as damage.
    bool ReadsPast(long result, int* errors);
    // A loop's pass has ended: the next one starts, from the loop held in memory or
    // from the file's start. False when no pass can follow (it gave nothing, or the
    // file can no longer be read).
    bool WrapLoop();
    void Attach(std::unique_ptr<audio::CBuffer> buffer);
    bool CreateBuffer(uint32_t size);
    // Streamed: refills behind the cursor, and stops the buffer after the last byte.
    void FollowCursor();
    // Moves the decoder on past the halves a stall let the cursor run through.
    void SkipStalledHalves(uint64_t played);

    // Opens the decoder on the source through m_view; false, with the reason, as
    // ov_open_callbacks (the source then stays open, the view's memory given back).
    bool OpenDecoder(void* source, const ov_callbacks& callbacks);

    COggView m_view;
    CDataStream* m_dataStream = nullptr;
    FILE* m_file = nullptr;
    OggVorbis_File m_decoder{};
    vorbis_info* m_info = nullptr;
    std::unique_ptr<audio::CBuffer> m_buffer;
    audio::BufferFormat m_format;
    uint32_t m_currentHalf = 0; // streamed: the half the next refill writes
    audio::CSampleBlock m_decoded; // whole: the samples, until the buffer takes them over
    bool m_loaded = false;
    bool m_streamed = false;
    bool m_looping = false;
    bool m_paused = false;
    int m_group = 0;
    float m_volume = 1.0f;
    std::string m_name;
    std::string m_failure; // why the last load failed, for the warning

    // Streamed end tracking: stream bytes are counted from the start of the file, the
    // play cursor is followed by the buffer's count of frames played (which never
    // wraps), and the end of the decoded data is known once a read came short. Stream
    // byte s always stands at buffer byte s mod the buffer's size. Whatever the buffer
    // holds past the end is silence.
    bool m_decoderOpen = false;
    bool m_endOfFile = false;
    uint64_t m_decodedTotal = 0;  // stream bytes written into the buffer (or passed over)
    uint64_t m_halfStart = 0;     // stream offset of the current half's data
    std::vector<unsigned char> m_scratch;
    // The file's sound as the decoder has given it since the start or the last wrap of
    // a loop, in bytes; and a loop no longer than a half, kept whole once it is known.
    uint64_t m_passBytes = 0;
    std::vector<unsigned char> m_loopSound;
    bool m_loopHeld = false;
    bool m_loopLong = false; // a pass was longer than a half: the loop is not kept
};

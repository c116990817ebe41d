// Band-limited conversion of a sound buffer's frames to the mix rate: a polyphase
// Kaiser-windowed sinc filter (CResampleFilter, one per source rate, shared by every
// buffer of that rate) and the per-buffer cursor that runs it (CResampler).
//
// The cursor's position is exact in the buffer's own frames: a frame index plus a
// phase counted in steps of 1 / PhaseCount of a frame, advanced by the exact ratio of
// the two rates, so it never drifts. The filter looks half its length ahead of the
// position and half behind: the frames behind (already passed) are kept by the cursor
// as its history, so a loop wrap or a refill of the half the cursor has left never
// changes what is heard; the frames ahead are read from the buffer as each block is
// mixed, so bytes written before the cursor reaches them are heard.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

class CResampleFilter {
public:
    // The filter taking rate to mixRate (both positive); a copy when they are equal.
    CResampleFilter(int rate, int mixRate);

    int GetRate() const { return m_rate; }
    bool IsCopy() const { return m_taps == 0; }
    // Coefficients per output frame: a multiple of 8, 0 for a copy.
    int GetTaps() const { return m_taps; }
    // The rates' ratio in lowest terms: each output frame advances the source by
    // GetAdvance() / GetPhaseCount() frames.
    uint32_t GetPhaseCount() const { return m_phases; }
    uint32_t GetAdvance() const { return m_advance; }
    // The coefficients for an output frame that lies phase / GetPhaseCount() after a
    // source frame, each twice (for the left and right sides); tap 0 weighs the frame
    // GetTaps() / 2 - 1 before it. Fills scratch (2 * GetTaps() floats) when the row is
    // interpolated between stored ones.
    const float* Row(uint32_t phase, float* scratch) const
    {
        if (const float* rows = StoredRows())
            return rows + static_cast<size_t>(phase) * 2 * static_cast<size_t>(m_taps);
        return Interpolate(phase, scratch);
    }
    // The rows of every phase one after another, or null when rows are interpolated.
    const float* StoredRows() const { return m_storedRows == m_phases ? m_table.data() : nullptr; }

private:
    const float* Interpolate(uint32_t phase, float* scratch) const;

    int m_rate;
    int m_taps = 0;
    uint32_t m_phases = 1;
    uint32_t m_advance = 1;
    uint32_t m_storedRows = 0; // m_phases when exact; otherwise rows to interpolate between, plus one
    std::vector<float> m_table;
};

// What a cursor reads: interleaved 16-bit frames.
struct SourceFrames {
    const int16_t* samples;
    uint32_t frames;
    int channels;
    bool looping; // reading past the end continues at the start; otherwise silence
};

class CResampler {
public:
    // Takes the filter for the buffer's rate; the frame is kept, its phase cleared and
    // the history read anew.
    void SetFilter(std::shared_ptr<const CResampleFilter> filter);
    uint32_t GetFrame() const { return m_frame; }
    // The source frames the position has advanced through mixing since the cursor was
    // made, every wrap counted; a jump (SetFrame) is not counted.
    uint64_t GetAdvanced() const { return m_advanced; }
    // Jumps to a frame: the history is read anew from what precedes it in the buffer
    // (silence before frame 0).
    void SetFrame(uint32_t frame);
    // Adds up to count output frames, scaled by gain, to the interleaved stereo
    // accumulator (mono on both sides). A looping source wraps its position; a
    // non-looping one stops once its position passes its last frame (the position is
    // then source.frames). Returns the frames added.
    int Mix(const SourceFrames& source, float gain, float* accumulator, int count);

private:
    void Prime(const SourceFrames& source);
    int MixFiltered(const SourceFrames& source, float gain, float* accumulator, int count);

    std::shared_ptr<const CResampleFilter> m_filter;
    uint32_t m_frame = 0;
    uint64_t m_advanced = 0;
    uint32_t m_phase = 0;
    bool m_primed = false;
    // Interleaved stereo frames (mono on both sides): the history (the taps / 2 frames
    // up to the position) first, then the frames ahead read for the pass being mixed.
    std::vector<float> m_window;
    std::vector<float> m_scratch;
};

} // namespace audio

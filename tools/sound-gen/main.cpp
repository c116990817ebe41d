// sound-gen: makes Ogg Vorbis sounds for the sample game and for test fixtures.
//
//   sound-gen sample RECIPES OUTDIR
//       every sound the recipe file lists, written under OUTDIR at its path
//   sound-gen tone OUT RATE CHANNELS FRAMES [HZ [NOISE [COMMENT]]]
//       a steady tone of exactly FRAMES frames (0 gives a file of headers only), with
//       noise of the given level (0..1) mixed in to make it take many pages, and a
//       comment of COMMENT bytes in its headers
//
// A recipe line is: path, kind, seconds, channels, rate, then the kind's numbers,
// separated by blanks or tabs; '#' starts a comment. Kinds:
//   tone HZ             a plain tone with a short fade at both ends
//   chime HZ HZ         two bell partials dying away
//   sweep HZ HZ         a tone gliding from the first pitch to the second
//   noise BRIGHTNESS    a noise burst dying away (0..1: dull thud to bright click)
//   voice PITCH         a spoken-sounding line: voiced syllables through moving formants
//   ambient BRIGHTNESS  slowly swelling filtered noise whose end runs into its start
//   music SEED          a small melody over a bass line, in stereo
// Everything is generated from fixed seeds, so a build gives the same files every time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/oggpages.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Interleaved samples in -1..1.
struct Sound {
    int channels = 1;
    int rate = 22050;
    std::vector<float> samples;
    size_t Frames() const { return samples.size() / static_cast<size_t>(channels); }
};

// A fixed-seed generator, so every build makes the same sounds.
class Random {
public:
    explicit Random(uint32_t seed) : m_state(seed ? seed : 1) {}
    // -1..1
    double Next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) / 8388608.0 - 1.0;
    }
    int Below(int n) { return static_cast<int>((Next() + 1.0) * 0.5 * n) % n; }

private:
    uint32_t m_state;
};

// Encodes the sound as one Ogg Vorbis stream; the decoder gets back exactly its frame count.
bool WriteVorbis(const std::string& path, const Sound& sound, float quality = 0.3f, size_t commentBytes = 0)
{
    std::vector<OggPage> pages;
    return EncodeVorbis(sound.channels, sound.rate, quality, "sound-gen", 0x5eed, sound.samples, pages, commentBytes) &&
           WritePageFile(path, pages, "sound-gen");
}

Sound Blank(int channels, int rate, double seconds)
{
    Sound sound;
    sound.channels = channels;
    sound.rate = rate;
    sound.samples.assign(static_cast<size_t>(seconds * rate) * channels, 0.0f);
    return sound;
}

// Adds a mono signal to every channel, with a left-right balance (-1..1) for stereo.
void AddMono(Sound& sound, size_t frame, double value, double balance = 0.0)
{
    if (frame >= sound.Frames())
        return;
    if (sound.channels == 1) {
        sound.samples[frame] += static_cast<float>(value);
        return;
    }
    sound.samples[frame * 2] += static_cast<float>(value * (1.0 - 0.5 * balance));
    sound.samples[frame * 2 + 1] += static_cast<float>(value * (1.0 + 0.5 * balance));
}

// A fade of the given length at both ends, so nothing clicks.
double EdgeFade(size_t frame, size_t frames, size_t fade)
{
    if (fade == 0)
        return 1.0;
    const double in = std::min(1.0, static_cast<double>(frame) / fade);
    const double out = std::min(1.0, static_cast<double>(frames - frame) / fade);
    return std::min(in, out);
}

void MakeTone(Sound& sound, double hz)
{
    const size_t frames = sound.Frames();
    for (size_t i = 0; i < frames; ++i)
        AddMono(sound, i, 0.5 * std::sin(2 * kPi * hz * i / sound.rate) * EdgeFade(i, frames, sound.rate / 100));
}

void MakeChime(Sound& sound, double hz1, double hz2)
{
    const size_t frames = sound.Frames();
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sound.rate;
        const double value = 0.35 * std::sin(2 * kPi * hz1 * t) * std::exp(-4.0 * t) +
                             0.25 * std::sin(2 * kPi * hz2 * t) * std::exp(-6.0 * t);
        AddMono(sound, i, value * EdgeFade(i, frames, sound.rate / 200));
    }
}

void MakeSweep(Sound& sound, double from, double to)
{
    const size_t frames = sound.Frames();
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double progress = static_cast<double>(i) / frames;
        phase += 2 * kPi * (from + (to - from) * progress) / sound.rate;
        AddMono(sound, i, 0.4 * std::sin(phase) * EdgeFade(i, frames, sound.rate / 50));
    }
}

void MakeNoise(Sound& sound, double brightness, uint32_t seed)
{
    Random random(seed);
    const size_t frames = sound.Frames();
    const double smoothing = 0.02 + 0.9 * std::clamp(brightness, 0.0, 1.0);
    double low = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sound.rate;
        low += smoothing * (random.Next() - low);
        AddMono(sound, i, 0.7 * low * std::exp(-12.0 * t) * EdgeFade(i, frames, sound.rate / 400));
    }
}

// A two-pole resonator: the vocal tract's formants.
struct Resonator {
    double y1 = 0.0, y2 = 0.0;
    double Step(double x, double hz, double bandwidth, int rate)
    {
        const double r = std::exp(-kPi * bandwidth / rate);
        const double c = 2 * r * std::cos(2 * kPi * hz / rate);
        const double y = (1 - r) * x + c * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

void MakeVoice(Sound& sound, double pitch, uint32_t seed)
{
    // First and second formants of a few vowels.
    const double vowels[][2] = {{730, 1090}, {270, 2290}, {530, 1840}, {570, 840}, {300, 870}, {660, 1720}};
    Random random(seed);
    const size_t frames = sound.Frames();
    const size_t syllable = static_cast<size_t>(0.22 * sound.rate);
    Resonator f1, f2;
    double phase = 0.0;
    int from = random.Below(6), to = random.Below(6);
    for (size_t i = 0; i < frames; ++i) {
        const size_t within = i % syllable;
        if (within == 0 && i > 0) {
            from = to;
            to = random.Below(6);
        }
        const double s = static_cast<double>(within) / syllable;
        const double t = static_cast<double>(i) / sound.rate;
        // The pitch falls over the line and wavers a little, as speech does.
        const double hz = pitch * (1.15 - 0.3 * static_cast<double>(i) / frames) * (1 + 0.03 * std::sin(2 * kPi * 5 * t));
        phase += hz / sound.rate;
        if (phase >= 1.0)
            phase -= 1.0;
        const double glottal = phase < 0.4 ? std::sin(kPi * phase / 0.4) : 0.0;
        const double a1 = vowels[from][0] + (vowels[to][0] - vowels[from][0]) * s;
        const double a2 = vowels[from][1] + (vowels[to][1] - vowels[from][1]) * s;
        const double voiced = f1.Step(glottal, a1, 90, sound.rate) + 0.5 * f2.Step(glottal, a2, 120, sound.rate);
        // Each syllable swells and dies; a short gap between words.
        const double envelope = std::sin(kPi * s) * ((i / syllable) % 4 == 3 ? 0.2 : 1.0);
        AddMono(sound, i, 0.5 * voiced * envelope * EdgeFade(i, frames, sound.rate / 50));
    }
}

void MakeAmbient(Sound& sound, double brightness, uint32_t seed)
{
    Random random(seed);
    const size_t frames = sound.Frames();
    const size_t overlap = std::min(frames / 4, static_cast<size_t>(sound.rate));
    // Noise for the loop plus its overlap, then the overlap is folded into the start so
    // the last frame runs into the first.
    std::vector<double> left(frames + overlap), right(frames + overlap);
    const double smoothing = 0.01 + 0.2 * std::clamp(brightness, 0.0, 1.0);
    double l = 0.0, r = 0.0;
    for (size_t i = 0; i < left.size(); ++i) {
        const double t = static_cast<double>(i) / sound.rate;
        const double swell = 0.6 + 0.4 * std::sin(2 * kPi * t / (static_cast<double>(frames) / sound.rate));
        l += smoothing * (random.Next() - l);
        r += smoothing * (random.Next() - r);
        left[i] = 2.0 * l * swell;
        right[i] = 2.0 * r * swell;
    }
    for (size_t i = 0; i < overlap; ++i) {
        const double w = static_cast<double>(i) / overlap;
        left[i] = left[i] * w + left[frames + i] * (1 - w);
        right[i] = right[i] * w + right[frames + i] * (1 - w);
    }
    for (size_t i = 0; i < frames; ++i) {
        if (sound.channels == 1) {
            sound.samples[i] = static_cast<float>(std::clamp(0.5 * (left[i] + right[i]), -0.9, 0.9));
        } else {
            sound.samples[2 * i] = static_cast<float>(std::clamp(left[i], -0.9, 0.9));
            sound.samples[2 * i + 1] = static_cast<float>(std::clamp(right[i], -0.9, 0.9));
        }
    }
}

void MakeMusic(Sound& sound, uint32_t seed)
{
    // A pentatonic melody in eighth notes over a root-and-fifth bass, both plucked.
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    Random random(seed * 7919u + 17u);
    const double root = 196.0 * std::pow(2.0, random.Below(5) / 12.0);
    const size_t frames = sound.Frames();
    const size_t beat = static_cast<size_t>(0.25 * sound.rate);
    int degree = random.Below(5);
    for (size_t start = 0; start < frames; start += beat) {
        degree = std::clamp(degree + random.Below(5) - 2, 0, 7);
        const double melody = root * 2 * std::pow(2.0, scale[degree] / 12.0);
        const size_t bar = start / (beat * 8);
        const double bass = root / 2 * ((start / beat) % 4 < 2 ? 1.0 : 1.5) * (bar % 2 ? 1.335 : 1.0);
        for (size_t i = 0; i < beat && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / sound.rate;
            const double pluck = std::exp(-6.0 * t) * std::min(1.0, t * 400);
            const double tone = std::sin(2 * kPi * melody * t) + 0.3 * std::sin(4 * kPi * melody * t);
            AddMono(sound, start + i, 0.22 * tone * pluck, -0.4);
            AddMono(sound, start + i, 0.25 * std::sin(2 * kPi * bass * t) * std::exp(-3.0 * t) * std::min(1.0, t * 200), 0.3);
        }
    }
    for (size_t i = 0; i < frames; ++i) {
        const double fade = EdgeFade(i, frames, sound.rate / 20);
        for (int c = 0; c < sound.channels; ++c)
            sound.samples[i * sound.channels + c] *= static_cast<float>(fade);
    }
}

uint32_t SeedFromPath(const std::string& path)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : path)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

bool MakeRecipe(const std::string& line, const std::string& outDir, int lineNumber)
{
    std::istringstream fields(line);
    std::string path, kind;
    double seconds = 0;
    int channels = 0, rate = 0;
    if (!(fields >> path >> kind >> seconds >> channels >> rate) || seconds <= 0 || seconds > 60 ||
        (channels != 1 && channels != 2) || rate < 8000 || rate > 48000) {
        std::fprintf(stderr, "sound-gen: recipe line %d: expected path kind seconds channels rate ...\n", lineNumber);
        return false;
    }
    std::vector<double> numbers;
    for (double value; fields >> value;)
        numbers.push_back(value);
    auto number = [&](size_t index, double fallback) { return index < numbers.size() ? numbers[index] : fallback; };

    Sound sound = Blank(channels, rate, seconds);
    const uint32_t seed = SeedFromPath(path);
    if (kind == "tone")
        MakeTone(sound, number(0, 440));
    else if (kind == "chime")
        MakeChime(sound, number(0, 880), number(1, 1320));
    else if (kind == "sweep")
        MakeSweep(sound, number(0, 300), number(1, 900));
    else if (kind == "noise")
        MakeNoise(sound, number(0, 0.5), seed);
    else if (kind == "voice")
        MakeVoice(sound, number(0, 140), seed);
    else if (kind == "ambient")
        MakeAmbient(sound, number(0, 0.3), seed);
    else if (kind == "music")
        MakeMusic(sound, static_cast<uint32_t>(number(0, 1)));
    else {
        std::fprintf(stderr, "sound-gen: recipe line %d: unknown kind '%s'\n", lineNumber, kind.c_str());
        return false;
    }
    return WriteVorbis(outDir + "/" + path, sound);
}

int MakeSample(const char* recipes, const char* outDir)
{
    return MakeRecipes(recipes, "sound-gen",
                       [outDir](const std::string& line, int lineNumber) { return MakeRecipe(line, outDir, lineNumber); });
}

int MakeTestTone(const char* out, int rate, int channels, long frames, double hz, double noise, long commentBytes)
{
    Random random(12345);
    if (rate < 1000 || rate > 200000 || channels < 1 || channels > 8 || frames < 0 || commentBytes < 0 ||
        commentBytes > (256L << 20)) {
        std::fprintf(stderr, "sound-gen: bad tone parameters\n");
        return 2;
    }
    Sound sound;
    sound.channels = channels;
    sound.rate = rate;
    sound.samples.resize(static_cast<size_t>(frames) * channels);
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            sound.samples[static_cast<size_t>(i) * channels + c] =
                static_cast<float>(0.5 * std::sin(2 * kPi * hz * (c + 1) * i / rate) + noise * 0.4 * random.Next());
    return WriteVorbis(out, sound, 0.3f, static_cast<size_t>(commentBytes)) ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: sound-gen sample RECIPES OUTDIR\n"
                 "       sound-gen tone OUT RATE CHANNELS FRAMES [HZ [NOISE [COMMENT]]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "sample") == 0)
        return MakeSample(argv[2], argv[3]);
    if (argc >= 6 && argc <= 9 && std::strcmp(argv[1], "tone") == 0)
        return MakeTestTone(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atol(argv[5]),
                            argc >= 7 ? std::atof(argv[6]) : 440.0, argc >= 8 ? std::atof(argv[7]) : 0.0,
                            argc == 9 ? std::atol(argv[8]) : 0);
    return Usage();
}

// video-gen: makes Ogg Theora videos for the sample game and for test fixtures.
//
//   video-gen sample RECIPES OUTDIR
//       every video the recipe file lists, written under OUTDIR at its path
//   video-gen clip OUT [KEY=VALUE ...]
//       a test clip. Keys (defaults in brackets):
//         size=WxH [16x16]          the picture
//         offset=X,Y [0,0]          where the picture lies in the coded frame, whose
//                                   sides are then rounded up to multiples of 16
//         layout=420|422|444 [420]  chroma subsampling
//         fps=N or N/D [10]  frames=N [10]  quality=0..63 [63]
//         pattern=index             frame i is grey, each channel 10 + 9 x (i mod 27)
//         pattern=solid:RRGGBB      every frame one colour
//         pattern=checker:RRGGBB:RRGGBB:CELL
//                                   squares of CELL pixels counted from the coded
//                                   frame's corner, the first colour at the corner
//         audio=1                   a Vorbis tone (22050 Hz stereo) as long as the clip
//         audiolength=S             with audio=1: the soundtrack lasts S seconds
//         tone=S                    with audio=1: the tone sounds for the first S seconds
//                                   of the soundtrack, silence after
//
// A recipe line is: path, kind, seconds, width, height, frame rate, and optionally
// the word "sound" for a Vorbis soundtrack in the same file; '#' starts a comment.
// Kinds:
//   outro   dawn over the village (the closing movie)
//   fire    a flickering flame, with its mask video beside it: the same path with its
//           last three letters replaced by "msk", white where the flame is
//   wheel   a mill wheel turning in its race of water, with its mask beside it (as
//           for the fire)
// Every kind runs its last frame into its first, so it can loop. Everything is made
// from fixed numbers, so a build gives the same files every time.
#include <theora/theoraenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/oggpages.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTheoraSerial = 0x7ead;
constexpr int kVorbisSerial = 0x50d;
constexpr int kAudioRate = 22050;
constexpr int kPaintBatch = 4;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double Clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

double SmoothStep(double from, double to, double v)
{
    const double t = Clamp01((v - from) / (to - from));
    return t * t * (3 - 2 * t);
}

// A picture of the coded frame's size, 0xRRGGBB per pixel, rows top first.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    void Put(int x, int y, const Rgb& c)
    {
        const auto channel = [](double v) { return static_cast<uint32_t>(Clamp01(v / 255.0) * 255.0 + 0.5); };
        pixels[static_cast<size_t>(y) * width + x] = (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
    }
};

// Paints frame `index` of `count`, at time t seconds, into the canvas.
using Painter = std::function<void(int index, int count, double t, Canvas& canvas)>;

struct ClipSpec {
    int width = 16;
    int height = 16;
    int offsetX = 0;
    int offsetY = 0;
    th_pixel_fmt layout = TH_PF_420;
    int fpsNumerator = 10;
    int fpsDenominator = 1;
    int frames = 10;
    int quality = 63;
};

// An encoded stream: its pages and the time at which each page's last packet ends.
struct EncodedStream {
    std::vector<OggPage> pages;
    std::vector<double> times;
};

// BT.601 in video range, as the game's decoder reads it back.
void ToPlanes(const Canvas& canvas, th_pixel_fmt layout, std::vector<unsigned char> planes[3])
{
    const int shiftX = layout == TH_PF_444 ? 0 : 1;
    const int shiftY = layout == TH_PF_420 ? 1 : 0;
    const int w = canvas.width, h = canvas.height;
    const int cw = w >> shiftX, ch = h >> shiftY;
    planes[0].assign(static_cast<size_t>(w) * h, 0);
    std::vector<double> cb(static_cast<size_t>(cw) * ch, 0.0), cr(cb.size(), 0.0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = canvas.pixels[static_cast<size_t>(y) * w + x];
            const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            planes[0][static_cast<size_t>(y) * w + x] =
                static_cast<unsigned char>(16.5 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
            const size_t at = static_cast<size_t>(y >> shiftY) * cw + (x >> shiftX);
            cb[at] += 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
            cr[at] += 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
        }
    }
    const double share = 1.0 / ((1 << shiftX) * (1 << shiftY));
    planes[1].resize(cb.size());
    planes[2].resize(cr.size());
    for (size_t i = 0; i < cb.size(); ++i) {
        planes[1][i] = static_cast<unsigned char>(std::clamp<long>(std::lround(cb[i] * share), 0, 255));
        planes[2][i] = static_cast<unsigned char>(std::clamp<long>(std::lround(cr[i] * share), 0, 255));
    }
}

bool EncodeTheora(const ClipSpec& spec, const Painter& paint, EncodedStream& out)
{
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<unsigned>((spec.width + spec.offsetX + 15) & ~15);
    info.frame_height = static_cast<unsigned>((spec.height + spec.offsetY + 15) & ~15);
    info.pic_width = static_cast<unsigned>(spec.width);
    info.pic_height = static_cast<unsigned>(spec.height);
    info.pic_x = static_cast<unsigned>(spec.offsetX);
    info.pic_y = static_cast<unsigned>(spec.offsetY);
    info.colorspace = TH_CS_ITU_REC_470BG;
    info.pixel_fmt = spec.layout;
    info.fps_numerator = static_cast<unsigned>(spec.fpsNumerator);
    info.fps_denominator = static_cast<unsigned>(spec.fpsDenominator);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.quality = spec.quality;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) {
        std::fprintf(stderr, "video-gen: the encoder refuses a %dx%d picture at offset %d,%d\n", spec.width,
                     spec.height, spec.offsetX, spec.offsetY);
        th_info_clear(&info);
        return false;
    }
    // The fastest search the encoder has: these pictures are simple, and the build waits.
    int speed = 0;
    if (th_encode_ctl(encoder, TH_ENCCTL_GET_SPLEVEL_MAX, &speed, sizeof speed) == 0)
        th_encode_ctl(encoder, TH_ENCCTL_SET_SPLEVEL, &speed, sizeof speed);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kTheoraSerial);
    th_comment comment;
    th_comment_init(&comment);
    th_comment_add_tag(&comment, const_cast<char*>("ENCODER"), const_cast<char*>("video-gen"));
    ogg_packet packet;
    // The identification header alone on the first page, the other two on the next.
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first)
            TakePages(&stream, true, true, out.pages);
        first = false;
    }
    TakePages(&stream, true, true, out.pages);

    // Frames are painted a batch at a time on several threads, then encoded in order.
    const int shiftX = spec.layout == TH_PF_444 ? 0 : 1;
    const int shiftY = spec.layout == TH_PF_420 ? 1 : 0;
    struct Painted {
        Canvas canvas;
        std::vector<unsigned char> planes[3];
    };
    std::vector<Painted> batch(kPaintBatch);
    for (Painted& painted : batch) {
        painted.canvas.width = static_cast<int>(info.frame_width);
        painted.canvas.height = static_cast<int>(info.frame_height);
        painted.canvas.pixels.assign(static_cast<size_t>(painted.canvas.width) * painted.canvas.height, 0);
    }
    bool ok = true;
    for (int start = 0; ok && start < spec.frames; start += kPaintBatch) {
        const int count = std::min(kPaintBatch, spec.frames - start);
        std::vector<std::thread> painters;
        for (int k = 0; k < count; ++k) {
            painters.emplace_back([&, k] {
                const int i = start + k;
                paint(i, spec.frames, static_cast<double>(i) * spec.fpsDenominator / spec.fpsNumerator, batch[k].canvas);
                ToPlanes(batch[k].canvas, spec.layout, batch[k].planes);
            });
        }
        for (std::thread& painter : painters)
            painter.join();
        for (int k = 0; ok && k < count; ++k) {
            const int i = start + k;
            th_ycbcr_buffer buffer;
            for (int p = 0; p < 3; ++p) {
                buffer[p].width = static_cast<int>(info.frame_width) >> (p ? shiftX : 0);
                buffer[p].height = static_cast<int>(info.frame_height) >> (p ? shiftY : 0);
                buffer[p].stride = buffer[p].width;
                buffer[p].data = batch[k].planes[p].data();
            }
            if (th_encode_ycbcr_in(encoder, buffer) != 0) {
                std::fprintf(stderr, "video-gen: the encoder refused frame %d\n", i);
                ok = false;
                break;
            }
            while (th_encode_packetout(encoder, i + 1 == spec.frames, &packet) > 0) {
                ogg_stream_packetin(&stream, &packet);
                TakePages(&stream, false, false, out.pages);
            }
        }
    }
    TakePages(&stream, true, false, out.pages);
    double last = 0;
    for (const OggPage& page : out.pages) {
        if (!page.header && page.granule >= 0)
            last = th_granule_time(encoder, page.granule);
        out.times.push_back(page.header ? 0.0 : last);
    }
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return ok;
}

// The video's pages, with the soundtrack's interleaved by time when there is one:
// both identification pages first, then the other headers, then the data.
std::vector<OggPage> Multiplex(EncodedStream& video, std::vector<OggPage>* audio)
{
    std::vector<OggPage> out;
    if (!audio)
        return std::move(video.pages);
    const auto headerCount = [](const std::vector<OggPage>& pages) {
        return static_cast<size_t>(std::count_if(pages.begin(), pages.end(), [](const OggPage& p) { return p.header; }));
    };
    const size_t videoHeaders = headerCount(video.pages), audioHeaders = headerCount(*audio);
    out.push_back(video.pages[0]);
    out.push_back((*audio)[0]);
    out.insert(out.end(), video.pages.begin() + 1, video.pages.begin() + videoHeaders);
    out.insert(out.end(), audio->begin() + 1, audio->begin() + audioHeaders);
    size_t v = videoHeaders, a = audioHeaders;
    double audioTime = 0;
    while (v < video.pages.size() || a < audio->size()) {
        if (a < audio->size() && (*audio)[a].granule >= 0)
            audioTime = static_cast<double>((*audio)[a].granule) / kAudioRate;
        // On a tie the sound goes first: libvorbisfile reads nothing from a file whose
        // video ends (its last page) before the sound's only data page.
        if (a >= audio->size() || (v < video.pages.size() && video.times[v] < audioTime))
            out.push_back(video.pages[v++]);
        else
            out.push_back((*audio)[a++]);
    }
    return out;
}

// Encodes and writes one video, with an optional soundtrack (interleaved stereo samples).
bool WriteVideo(const std::string& path, const ClipSpec& spec, const Painter& paint, const std::vector<float>* sound)
{
    EncodedStream video;
    if (!EncodeTheora(spec, paint, video))
        return false;
    std::vector<OggPage> audio;
    if (sound && !EncodeVorbis(2, kAudioRate, 0.3f, "video-gen", kVorbisSerial, *sound, audio))
        return false;
    return WritePageFile(path, Multiplex(video, sound ? &audio : nullptr), "video-gen");
}

// --- The sample's pictures -------------------------------------------------------

// A fixed pseudo-random number in 0..1 for an integer.
double Hash01(uint32_t n)
{
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return (n & 0xFFFFFF) / 16777215.0;
}

struct House {
    int x, width, height;
};

void PaintOutro(int, int, double t, double seconds, Canvas& canvas)
{
    const double dawn = SmoothStep(0.05, 0.85, t / seconds);
    const int w = canvas.width, h = canvas.height;
    const Rgb nightTop{10, 16, 40}, nightLow{40, 48, 96}, dawnTop{70, 120, 200}, dawnLow{250, 175, 105};
    const double sunX = 700, sunY = 650 - 280 * dawn, sunRadius = 46;
    const House houses[] = {{170, 80, 64}, {280, 96, 84}, {420, 64, 56}, {800, 88, 72}, {905, 60, 50}};
    const double cloudX = std::fmod(120 + 40 * t, static_cast<double>(w) + 400) - 200;
    // The sun's glow is a Gaussian, so it is the product of a row and a column term.
    const auto glowTerm = [](double d) { return std::exp(-d * d / (2 * 140.0 * 140.0)); };
    std::vector<double> glowX(w), farHill(w), nearHill(w);
    for (int x = 0; x < w; ++x) {
        glowX[x] = glowTerm(x - sunX);
        farHill[x] = 520 + 30 * std::sin(x * 0.006 + 1) + 18 * std::sin(x * 0.017);
        nearHill[x] = 610 + 24 * std::sin(x * 0.009 + 2) + 12 * std::sin(x * 0.031);
    }
    for (int y = 0; y < h; ++y) {
        const double v = static_cast<double>(y) / h;
        const Rgb sky = Mix(Mix(nightTop, nightLow, v), Mix(dawnTop, dawnLow, v * v), dawn);
        const double glowY = 0.55 * dawn * glowTerm(y - sunY);
        for (int x = 0; x < w; ++x) {
            Rgb c = Mix(sky, Rgb{255, 190, 110}, glowY * glowX[x]);
            const double dx = x - sunX, dy = y - sunY;
            const double d2 = dx * dx + dy * dy;
            if (d2 < sunRadius * sunRadius)
                c = Mix(c, Rgb{255, 228, 170}, 0.4 + 0.6 * dawn);
            // Stars on a coarse grid, fading with the dawn.
            if (y < 420 && (x % 23) == 7 && (y % 19) == 5) {
                const uint32_t cell = static_cast<uint32_t>(x / 23) * 131u + static_cast<uint32_t>(y / 19);
                if (Hash01(cell) > 0.6)
                    c = Mix(c, Rgb{255, 255, 235}, (1 - dawn) * (0.6 + 0.4 * std::sin(t * 5 + cell)));
            }
            // A cloud drifting to the right.
            const double cx = (x - cloudX) / 170.0, cy = (y - 210.0) / 26.0;
            if (cx * cx + cy * cy < 1)
                c = Mix(c, Mix(Rgb{60, 64, 90}, Rgb{255, 214, 190}, dawn), 0.7 * (1 - cx * cx - cy * cy));
            if (y > farHill[x])
                c = Mix(Rgb{20, 30, 44}, Rgb{80, 104, 92}, dawn);
            if (y > nearHill[x])
                c = Mix(Rgb{10, 18, 22}, Rgb{46, 80, 50}, dawn);
            for (const House& house : houses) {
                const int base = 640;
                const int top = base - house.height;
                const int rx = x - house.x;
                if (rx < 0 || rx >= house.width)
                    continue;
                const int roof = top - std::min(rx, house.width - rx) / 2;
                if (y >= roof && y < base) {
                    c = Mix(Rgb{16, 12, 14}, Rgb{96, 70, 60}, dawn);
                    // Two lit windows that go dark as the day comes.
                    const int wy = y - top - house.height / 3;
                    if (y > top && wy >= 0 && wy < 14 && ((rx >= 12 && rx < 24) || (rx >= house.width - 24 && rx < house.width - 12)))
                        c = Mix(Rgb{255, 200, 90}, Rgb{70, 60, 60}, dawn);
                }
            }
            canvas.Put(x, y, c);
        }
    }
}

// How much flame is at (x, y), 0..1, and how hot it is there.
double Flame(double x, double y, int w, int h, double phase, double* heat)
{
    const double base = h - 10.0;
    const double height = h * (0.8 + 0.06 * std::sin(4 * phase) + 0.03 * std::sin(7 * phase + 1));
    const double v = (base - y) / height;
    if (v < -0.06 || v >= 1)
        return 0;
    const double sway = w * (0.08 * v * v * std::sin(3 * phase + 4 * v) + 0.03 * v * std::sin(5 * phase + 9 * v));
    double half = w * 0.36 * std::pow(std::max(0.0, 1 - v), 0.6) * (1 + 0.08 * std::sin(6 * phase + 7 * v));
    if (v < 0)
        half *= std::sqrt(std::max(0.0, 1 - (v / 0.06) * (v / 0.06)));
    if (half <= 0)
        return 0;
    const double across = std::fabs(x - w / 2.0 - sway) / half;
    if (across >= 1)
        return 0;
    *heat = (1 - across) * (1 - 0.6 * std::max(0.0, v));
    return Clamp01((1 - across) * 4) * Clamp01((1 - v) * 5);
}

void PaintFire(double t, double seconds, bool mask, Canvas& canvas)
{
    const double phase = 2 * kPi * t / seconds;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            double heat = 0;
            const double amount = Flame(x, y, canvas.width, canvas.height, phase, &heat);
            if (mask) {
                canvas.Put(x, y, Rgb{255 * amount, 255 * amount, 255 * amount});
                continue;
            }
            const Rgb colour = heat < 0.5 ? Mix(Rgb{150, 24, 0}, Rgb{255, 140, 20}, heat * 2)
                                          : Mix(Rgb{255, 140, 20}, Rgb{255, 240, 180}, heat * 2 - 1);
            canvas.Put(x, y, Mix(Rgb{24, 10, 6}, colour, amount));
        }
    }
}

// A mill wheel turning in its race, and its mask: eight paddles on a rim held by eight
// spokes, the lower paddles dipping into the water that runs behind the race's stone
// front wall. The mask is white on the wheel, the water and the wall, so the wall of
// the house behind shows between the spokes.
void PaintWheel(double t, double seconds, bool mask, Canvas& canvas)
{
    const int w = canvas.width, h = canvas.height;
    const double phase = 2 * kPi * t / seconds;
    // Eight spokes and paddles: one pass turns the wheel by one of them.
    const double turn = phase / 8;
    const double cx = w / 2.0, cy = h * 0.45, radius = w * 0.36;
    const double waterTop = h * 0.8, wallTop = h * 0.9;
    const Rgb wood{130, 86, 46}, darkWood{84, 52, 28}, stone{150, 140, 124}, mortar{96, 88, 76};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double angle = std::atan2(dy, dx) - turn;
            // Distance across the nearest spoke (or paddle) line, in pixels.
            const double across = std::fabs(std::remainder(angle, kPi / 4)) * r;
            // Coverage of each part, smoothed over about a pixel.
            const double rim = Clamp01(5.5 - std::fabs(r - (radius - 5)));
            const double spoke = r < radius - 8 ? Clamp01(3.5 - across) : 0.0;
            const double paddle = (r >= radius - 2 && r < radius + 18) ? Clamp01(5.5 - across) : 0.0;
            const double hub = Clamp01(15 - r);
            double cover = std::max(std::max(rim, spoke), std::max(paddle, hub));
            // Lit from the top left, darker towards the lower right.
            const double light = 0.8 + 0.3 * Clamp01(0.5 - (dx + dy) / (4 * radius));
            Rgb c = Mix(darkWood, wood, light);
            if (paddle > 0 && paddle >= rim)
                c = Mix(c, Rgb{170, 120, 70}, 0.35);
            if (hub > 0)
                c = Mix(c, Rgb{70, 50, 36}, hub);
            // The water in the race, over the wheel's lowest part.
            if (y >= waterTop) {
                const double ripple = std::sin(x * 0.09 + 2 * phase) * std::sin(y * 0.35 - phase);
                Rgb water = Mix(Rgb{30, 70, 110}, Rgb{90, 150, 190}, 0.5 + 0.4 * ripple);
                if (paddle > 0 && y < waterTop + 4)
                    water = Mix(water, Rgb{230, 240, 245}, 0.6); // foam where a paddle enters
                c = cover > 0 ? Mix(c, water, 0.65) : water;
                cover = 1;
            }
            // The race's front wall of stones.
            if (y >= wallTop) {
                const int row = static_cast<int>((y - wallTop) / 12);
                const bool joint = static_cast<int>(y - wallTop) % 12 < 2 || (x + row * 14) % 28 < 2;
                c = joint ? mortar : Mix(stone, Rgb{120, 110, 96}, Hash01(static_cast<uint32_t>((x + row * 14) / 28 * 31 + row)));
                cover = 1;
            }
            if (mask)
                canvas.Put(x, y, Rgb{255 * cover, 255 * cover, 255 * cover});
            else
                canvas.Put(x, y, cover > 0 ? c : Rgb{0, 0, 0});
        }
    }
}

// A calm chord progression under the closing movie, fading in and out.
std::vector<float> OutroSound(double seconds)
{
    const size_t frames = static_cast<size_t>(std::lround(seconds * kAudioRate));
    std::vector<float> samples(frames * 2, 0.0f);
    const double chords[4][3] = {{261.63, 329.63, 392.00}, {196.00, 246.94, 293.66},
                                 {220.00, 261.63, 329.63}, {174.61, 220.00, 261.63}};
    const double chordLength = seconds / 4;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kAudioRate;
        const int chord = std::min(3, static_cast<int>(t / chordLength));
        const double inChord = t - chord * chordLength;
        const double envelope = Clamp01(inChord / 0.4) * Clamp01((chordLength - inChord) / 0.3 + 0.3);
        const double fade = Clamp01(t / 0.3) * Clamp01((seconds - t) / 0.5);
        double left = 0, right = 0;
        for (int n = 0; n < 3; ++n) {
            const double f = chords[chord][n];
            left += std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t);
            right += std::sin(2 * kPi * f * 1.003 * t) + 0.3 * std::sin(4 * kPi * f * 1.003 * t);
        }
        samples[2 * i] = static_cast<float>(0.09 * envelope * fade * left);
        samples[2 * i + 1] = static_cast<float>(0.09 * envelope * fade * right);
    }
    return samples;
}

std::vector<float> TestTone(double seconds)
{
    const size_t frames = static_cast<size_t>(std::lround(seconds * kAudioRate));
    std::vector<float> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<float>(0.4 * std::sin(2 * kPi * 440.0 * i / kAudioRate));
        samples[2 * i + 1] = static_cast<float>(0.4 * std::sin(2 * kPi * 660.0 * i / kAudioRate));
    }
    return samples;
}

std::string MaskPath(const std::string& path)
{
    return path.size() >= 3 ? path.substr(0, path.size() - 3) + "msk" : path + "msk";
}

bool MakeRecipe(const std::string& line, const std::string& outDir, int lineNumber)
{
    std::istringstream cells(line);
    std::string path, kind, extra;
    ClipSpec spec;
    double seconds = 0;
    if (!(cells >> path >> kind >> seconds >> spec.width >> spec.height >> spec.fpsNumerator) || seconds <= 0 ||
        seconds > 60 || spec.width < 16 || spec.height < 16 || spec.width > 1024 || spec.height > 768 ||
        spec.fpsNumerator < 1 || spec.fpsNumerator > 60) {
        std::fprintf(stderr, "video-gen: recipe line %d: not a video line\n", lineNumber);
        return false;
    }
    const bool sound = (cells >> extra) && extra == "sound";
    spec.frames = static_cast<int>(std::lround(seconds * spec.fpsNumerator));
    spec.quality = 40;
    const std::string file = outDir + "/" + path;
    std::vector<float> soundtrack;
    if (sound)
        soundtrack = OutroSound(seconds);
    const std::vector<float>* audio = sound ? &soundtrack : nullptr;
    if (kind == "outro")
        return WriteVideo(file, spec, [seconds](int i, int n, double t, Canvas& c) { PaintOutro(i, n, t, seconds, c); }, audio);
    // The kinds with a mask beside them.
    using MaskedPainter = void (*)(double t, double seconds, bool mask, Canvas& canvas);
    const MaskedPainter masked = kind == "fire" ? &PaintFire : kind == "wheel" ? &PaintWheel : nullptr;
    if (masked) {
        const auto paint = [seconds, masked](bool mask) {
            return [seconds, mask, masked](int, int, double t, Canvas& c) { masked(t, seconds, mask, c); };
        };
        return WriteVideo(file, spec, paint(false), audio) && WriteVideo(MaskPath(file), spec, paint(true), nullptr);
    }
    std::fprintf(stderr, "video-gen: recipe line %d: unknown kind '%s'\n", lineNumber, kind.c_str());
    return false;
}

int MakeSample(const char* recipes, const char* outDir)
{
    return MakeRecipes(recipes, "video-gen",
                       [outDir](const std::string& line, int lineNumber) { return MakeRecipe(line, outDir, lineNumber); });
}

// --- Test clips ------------------------------------------------------------------

bool ParseColour(const std::string& text, Rgb* colour)
{
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    *colour = {static_cast<double>((value >> 16) & 0xFF), static_cast<double>((value >> 8) & 0xFF),
               static_cast<double>(value & 0xFF)};
    return true;
}

bool ParsePattern(const std::string& text, Painter* paint)
{
    if (text == "index") {
        *paint = [](int i, int, double, Canvas& c) {
            const double level = 10 + 9 * (i % 27);
            std::fill(c.pixels.begin(), c.pixels.end(), 0);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    c.Put(x, y, Rgb{level, level, level});
        };
        return true;
    }
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ':');)
        parts.push_back(part);
    Rgb first, second;
    if (parts.size() == 2 && parts[0] == "solid" && ParseColour(parts[1], &first)) {
        *paint = [first](int, int, double, Canvas& c) {
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    c.Put(x, y, first);
        };
        return true;
    }
    const int cell = parts.size() == 4 ? std::atoi(parts[3].c_str()) : 0;
    if (parts.size() == 4 && parts[0] == "checker" && ParseColour(parts[1], &first) &&
        ParseColour(parts[2], &second) && cell > 0) {
        *paint = [first, second, cell](int, int, double, Canvas& c) {
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    c.Put(x, y, ((x / cell + y / cell) % 2) == 0 ? first : second);
        };
        return true;
    }
    return false;
}

bool ParseLayout(const std::string& text, th_pixel_fmt* layout)
{
    const struct {
        const char* name;
        th_pixel_fmt layout;
    } layouts[] = {{"420", TH_PF_420}, {"422", TH_PF_422}, {"444", TH_PF_444}};
    for (const auto& entry : layouts) {
        if (text == entry.name) {
            *layout = entry.layout;
            return true;
        }
    }
    return false;
}

int MakeClip(const char* out, int argc, char** argv)
{
    ClipSpec spec;
    Painter paint;
    ParsePattern("index", &paint);
    bool audio = false;
    double audioSeconds = -1.0; // as long as the picture
    double toneSeconds = -1.0;  // as long as the soundtrack
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t equals = arg.find('=');
        const std::string key = arg.substr(0, equals), value = equals == std::string::npos ? "" : arg.substr(equals + 1);
        bool ok = true;
        if (key == "size")
            ok = std::sscanf(value.c_str(), "%dx%d", &spec.width, &spec.height) == 2;
        else if (key == "offset")
            ok = std::sscanf(value.c_str(), "%d,%d", &spec.offsetX, &spec.offsetY) == 2;
        else if (key == "layout")
            ok = ParseLayout(value, &spec.layout);
        else if (key == "fps")
            ok = std::sscanf(value.c_str(), "%d/%d", &spec.fpsNumerator, &spec.fpsDenominator) >= 1;
        else if (key == "frames")
            spec.frames = std::atoi(value.c_str());
        else if (key == "quality")
            spec.quality = std::atoi(value.c_str());
        else if (key == "pattern")
            ok = ParsePattern(value, &paint);
        else if (key == "audio")
            audio = value == "1";
        else if (key == "audiolength")
            ok = std::sscanf(value.c_str(), "%lf", &audioSeconds) == 1 && audioSeconds > 0 && audioSeconds <= 600;
        else if (key == "tone")
            ok = std::sscanf(value.c_str(), "%lf", &toneSeconds) == 1 && toneSeconds >= 0 && toneSeconds <= 600;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "video-gen: clip: cannot use '%s'\n", arg.c_str());
            return 2;
        }
    }
    if (spec.width < 1 || spec.height < 1 || spec.width > 8192 || spec.height > 8192 || spec.offsetX < 0 ||
        spec.offsetY < 0 || spec.offsetX > 255 || spec.offsetY > 255 || spec.fpsNumerator < 1 ||
        spec.fpsDenominator < 1 || spec.frames < 1 || spec.frames > 10000 || spec.quality < 0 || spec.quality > 63) {
        std::fprintf(stderr, "video-gen: clip: parameters out of range\n");
        return 2;
    }
    const double seconds = static_cast<double>(spec.frames) * spec.fpsDenominator / spec.fpsNumerator;
    std::vector<float> tone;
    if (audio) {
        const double length = audioSeconds > 0 ? audioSeconds : seconds;
        tone = TestTone(toneSeconds >= 0 ? std::min(toneSeconds, length) : length);
        tone.resize(2 * static_cast<size_t>(std::lround(length * kAudioRate)), 0.0f);
    }
    return WriteVideo(out, spec, paint, audio ? &tone : nullptr) ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: video-gen sample RECIPES OUTDIR\n"
                 "       video-gen clip OUT [size=WxH] [offset=X,Y] [layout=420|422|444] [fps=N[/D]]\n"
                 "                          [frames=N] [quality=Q] [pattern=P] [audio=1 [audiolength=S] [tone=S]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "sample") == 0)
        return MakeSample(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "clip") == 0)
        return MakeClip(argv[2], argc - 3, argv + 3);
    return Usage();
}

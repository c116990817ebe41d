// Pictures checked before they are decoded, over files made here byte by byte: a BMP
// with the 12-byte core header is read at its 16-bit sizes; a TGA whose pixels end
// before its header's size (plain or run-length coded) is refused, as is a JPEG of
// more scans than any picture needs, each with one warning; and a refused picture
// costs no memory of its decoded size. Damage that the decoder never reads (bytes in a
// comment, after the end marker, after the pixels) changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backend/gfx/texture.h"
#include "base/warning.h"
#include "support/drawing.h"
#include "support/support.h"

using namespace testing_support;

namespace {

void Le32(std::string& s, uint32_t v)
{
    Le16(s, v & 0xFFFF);
    Le16(s, v >> 16);
}

// A BMP with the core header: 24-bit rows (blue, green, red), or 8-bit indices into a
// palette of three-byte entries; bottom-up, each row padded to four bytes.
std::string CoreBmp(int w, int h, int bits)
{
    const int palette = bits == 8 ? 3 * 256 : 0;
    const int row = (w * bits / 8 + 3) / 4 * 4;
    std::string s = "BM";
    Le32(s, 14 + 12 + palette + row * h);
    Le32(s, 0);
    Le32(s, 14 + 12 + palette);
    Le32(s, 12);
    Le16(s, w);
    Le16(s, h);
    Le16(s, 1);
    Le16(s, bits);
    for (int i = 0; i < palette / 3; ++i)
        s += std::string{static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2)};
    for (int y = h - 1; y >= 0; --y) {
        std::string line;
        for (int x = 0; x < w; ++x) {
            if (bits == 8)
                line += static_cast<char>(10 * x + y);
            else
                line += std::string{static_cast<char>(10 * x), static_cast<char>(50 * y), static_cast<char>(200)};
        }
        line.resize(row, '\0');
        s += line;
    }
    return s;
}

// The colour the core BMP above holds at (x, y).
uint32_t CoreBmpPixel(int bits, int x, int y)
{
    if (bits == 8) {
        const unsigned i = 10 * x + y;
        return 0xFF000000u | (i / 2) << 16 | (255 - i) << 8 | i;
    }
    return 0xFF000000u | 200u << 16 | uint32_t(50 * y) << 8 | uint32_t(10 * x);
}

// A run-length coded 32-bit TGA of w x h whose packets cover pixels pixels: runs of
// up to 128 alike, then one literal packet of two.
std::string RleTga(int w, int h, int pixels)
{
    std::string s = TgaHeader(10, w, h, 32);
    int left = pixels;
    while (left > 2) {
        const int run = std::min(left - 2, 128);
        s += static_cast<char>(0x80 | (run - 1));
        s += kTgaPixel;
        left -= run;
    }
    if (left > 0) {
        s += static_cast<char>(left - 1);
        for (int i = 0; i < left; ++i)
            s += kTgaPixel;
    }
    return s;
}

// Entropy-coded bits, padded with ones and with every 0xFF byte stuffed.
class CBits {
public:
    void Put(unsigned value, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            m_byte = m_byte << 1 | (value >> i & 1);
            if (++m_count == 8)
                Flush();
        }
    }
    std::string Done()
    {
        while (m_count != 0)
            Put(1, 1);
        return m_out;
    }

private:
    void Flush()
    {
        m_out += static_cast<char>(m_byte);
        if (m_byte == 0xFF)
            m_out += '\0';
        m_byte = m_count = 0;
    }
    std::string m_out;
    unsigned m_byte = 0;
    int m_count = 0;
};

std::string Segment(int marker, const std::string& body)
{
    std::string s{'\xFF', static_cast<char>(marker)};
    const unsigned length = static_cast<unsigned>(body.size()) + 2;
    s += static_cast<char>(length >> 8);
    s += static_cast<char>(length & 0xFF);
    return s + body;
}

// The parts of a flat mid-grey progressive JPEG of one component: its headers, the
// scan of the DC coefficients (all zero), and one scan of the AC band whose end-of-
// band runs cover every block; each further AC scan repeats that one.
struct ProgressiveJpeg {
    std::string head, dcScan, acScan;

    ProgressiveJpeg(int w, int h)
    {
        head = "\xFF\xD8";
        head += Segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
        std::string frame{8};
        frame += std::string{static_cast<char>(h >> 8), static_cast<char>(h & 0xFF), static_cast<char>(w >> 8),
                             static_cast<char>(w & 0xFF)};
        frame += std::string{1, 1, 0x11, 0};
        head += Segment(0xC2, frame);
        // DC: one code, "0", for a difference of category 0.
        std::string dc(1, '\0');
        std::string dcLengths(16, '\0');
        dcLengths[0] = 1;
        head += Segment(0xC4, dc + dcLengths + std::string(1, '\0'));
        // AC: fifteen four-bit codes, code r for an end-of-band run of 2^r blocks.
        std::string ac(1, '\x10');
        std::string acLengths(16, '\0');
        acLengths[3] = 15;
        ac += acLengths;
        for (int r = 0; r < 15; ++r)
            ac += static_cast<char>(r << 4);
        head += Segment(0xC4, ac);

        const long blocks = long((w + 7) / 8) * ((h + 7) / 8);
        CBits dcBits;
        for (long i = 0; i < blocks; ++i)
            dcBits.Put(0, 1);
        dcScan = Segment(0xDA, std::string{1, 1, 0x00, 0, 0, 0}) + dcBits.Done();
        CBits acBits;
        for (long left = blocks; left > 0;) {
            int r = 0;
            while (r < 14 && (2L << r) <= left)
                ++r;
            acBits.Put(r, 4);
            acBits.Put(0, r); // a run of exactly 2^r
            left -= 1L << r;
        }
        acScan = Segment(0xDA, std::string{1, 1, 0x00, 1, 63, 0}) + acBits.Done();
    }

    // The picture in scans scans (at least two: the DC scan and one AC scan).
    std::string WithScans(int scans, const std::string& beforeScans = "") const
    {
        std::string s = head + beforeScans + dcScan;
        for (int i = 1; i < scans; ++i)
            s += acScan;
        return s + "\xFF\xD9";
    }
};

struct Outcome {
    bool loaded = false;
    gfx::ImageData image;
    std::vector<std::string> warnings;
};

Outcome Load(const std::string& bytes)
{
    Outcome out;
    CWarningCapture capture;
    out.loaded =
        gfx::LoadImageFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &out.image);
    out.warnings = capture.Warnings();
    return out;
}

} // namespace

TEST(PictureChecks, HeadersAreReadAsTheirKindLaysThemOut)
{
    const ProgressiveJpeg jpeg(64, 48);
    std::string comment;
    for (int i = 0; i < 200; ++i)
        comment += std::string("\xFF\xDA\x00\x02", 4);
    const struct {
        const char* what;
        std::string bytes;
        int width, height;  // 0: refused
        const char* told;   // the one warning of a refused picture
        uint32_t pixel = 0; // of a loaded one at (1, 1), unless 0
    } cases[] = {
        {"core-header BMP, 24-bit", CoreBmp(5, 3, 24), 5, 3, nullptr, CoreBmpPixel(24, 1, 1)},
        {"core-header BMP, 8-bit with its palette", CoreBmp(7, 4, 8), 7, 4, nullptr, CoreBmpPixel(8, 1, 1)},
        {"TGA, whole", Tga(4, 4, 16), 4, 4, nullptr, 0x80302010u},
        {"TGA, whole behind an image ID", Tga(4, 4, 16, 9), 4, 4, nullptr, 0x80302010u},
        {"TGA, whole with a footer after it", Tga(4, 4, 16) + std::string(26, 'f'), 4, 4, nullptr, 0x80302010u},
        {"TGA of 4096x4096, its header alone", Tga(4096, 4096, 0), 0, 0,
         "a TGA of 4096x4096 is cut short: it holds 0 of its 16777216 pixels"},
        {"TGA, half its pixels", Tga(4, 4, 8), 0, 0, "it holds 8 of its 16 pixels"},
        {"TGA, one byte short", Tga(4, 4, 16).substr(0, 18 + 63), 0, 0, "it holds 15 of its 16 pixels"},
        {"TGA whose image ID runs into its pixels", Tga(4, 4, 16, 8).substr(0, 18 + 8 + 60), 0, 0,
         "it holds 15 of its 16 pixels"},
        {"TGA behind a colour map it does not use, whole", TgaHeader(2, 2, 2, 32, 0, 5) + Tga(2, 2, 4).substr(18), 2,
         2, nullptr, 0x80302010u},
        {"TGA behind a colour map it does not use, cut", TgaHeader(2, 2, 2, 32, 0, 5) + Tga(2, 2, 3).substr(18), 0,
         0, "it holds 3 of its 4 pixels"},
        {"colour-mapped TGA, whole", TgaHeader(1, 2, 2, 8, 0, 5) + std::string("\x04\x03\x02\x01", 4), 2, 2,
         nullptr, 0xFF21170Du}, // entry 3, in the bottom row
        {"colour-mapped TGA, cut", TgaHeader(1, 2, 2, 8, 0, 5) + std::string("\x04\x03\x02", 3), 0, 0,
         "it holds 3 of its 4 pixels"},
        {"grey TGA, cut", TgaHeader(3, 8, 8, 8) + std::string(40, '\x7F'), 0, 0, "it holds 40 of its 64 pixels"},
        {"run-length TGA, whole", RleTga(20, 20, 400), 20, 20, nullptr, 0x80302010u},
        {"run-length TGA, its last packet cut", RleTga(20, 20, 400).substr(0, RleTga(20, 20, 400).size() - 1), 0, 0,
         "it holds 399 of its 400 pixels"},
        {"run-length TGA, packets for half", RleTga(20, 20, 200), 0, 0, "it holds 200 of its 400 pixels"},
        {"run-length TGA, its header alone", TgaHeader(10, 20, 20, 32), 0, 0, "it holds 0 of its 400 pixels"},
        {"progressive JPEG of 2 scans", jpeg.WithScans(2), 64, 48, nullptr, 0xFF808080u},
        {"progressive JPEG of 100 scans", jpeg.WithScans(100), 64, 48, nullptr, 0xFF808080u},
        {"progressive JPEG of 101 scans", jpeg.WithScans(101), 0, 0, "a JPEG of 101 scans is refused"},
        {"progressive JPEG of 10000 scans", jpeg.WithScans(10000), 0, 0, "a JPEG of 10000 scans is refused"},
        {"scan markers inside a comment are no scans", jpeg.WithScans(2, Segment(0xFE, comment)), 64, 48, nullptr,
         0xFF808080u},
        {"scans after the end marker are never read", jpeg.WithScans(2) + jpeg.WithScans(200).substr(jpeg.head.size()),
         64, 48, nullptr, 0xFF808080u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome out = Load(c.bytes);
        EXPECT_EQ(out.loaded, c.width > 0);
        if (c.width > 0) {
            EXPECT_TRUE(out.warnings.empty()) << out.warnings.front();
            EXPECT_EQ(out.image.width, c.width);
            EXPECT_EQ(out.image.height, c.height);
            if (c.pixel && out.loaded) {
                ASSERT_EQ(out.image.pixels.size(), size_t(c.width) * c.height);
                EXPECT_EQ(Hex(out.image.pixels[size_t(c.width) + 1]), Hex(c.pixel));
            }
        } else {
            EXPECT_EQ(out.warnings.size(), 1u);
            for (const std::string& told : out.warnings)
                EXPECT_NE(told.find(c.told), std::string::npos) << told;
        }
        int w = 0, h = 0;
        if (c.width > 0) {
            EXPECT_TRUE(gfx::ReadImageSize(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), &w,
                                           &h));
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
    }
}

// A small file whose decode would take the memory (and the time) of a large picture
// is refused before the decoder runs: a 4096x4096 JPEG of a thousand 46-byte scans,
// and a TGA header of that size with no pixels. Measured as the peak resident memory
// of a child process, against the 64 MB that such a picture's pixels alone hold.
TEST(PictureChecks, ARefusedPictureCostsNoMemoryOfItsSize)
{
    if (kResidentMemoryIsTheCheckers)
        GTEST_SKIP() << "resident memory holds the address checker's quarantine";
    const ProgressiveJpeg jpeg(4096, 4096);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"JPEG of 1000 scans", jpeg.WithScans(1000)},
        {"TGA header of 4096x4096", Tga(4096, 4096, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(c.bytes.size(), size_t(100) << 10);
        const long long growth = PeakResidentGrowthInChild([&] {
            const Outcome out = Load(c.bytes);
            EXPECT_FALSE(out.loaded);
            EXPECT_EQ(out.warnings.size(), 1u);
        });
        EXPECT_GE(growth, 0) << "the child's checks failed";
        EXPECT_LT(growth, 8ll << 20);
    }
}

// A picture is decoded by the decoder of the kind its header names, whatever else its
// bytes hold: a JPEG whose data is an SVG document is no picture, however well the
// document would draw, and a BMP holding one still loads as the BMP it is.
TEST(PictureChecks, APictureIsDecodedOnlyAsTheKindItsHeaderNames)
{
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                            "<rect width=\"8\" height=\"8\" fill=\"#ff0000\"/></svg>";
    // The document's decoder looks for it in the bytes as text, up to the first zero
    // byte: the frame header holds none (257x257, table 1, padded to a length of 257).
    std::string frame{8, 1, 1, 1, 1, 1, 1, 0x11, 1};
    frame.resize(255, '\1');
    const std::string jpegHeaded = std::string("\xFF\xD8", 2) + Segment(0xC0, frame) + svg;
    const Outcome jpeg = Load(jpegHeaded);
    EXPECT_FALSE(jpeg.loaded) << jpeg.image.width << "x" << jpeg.image.height << " drawn from the document";

    const Outcome bmp = Load(CoreBmp(5, 3, 24) + svg);
    EXPECT_TRUE(bmp.loaded);
    EXPECT_EQ(bmp.image.width, 5);
    EXPECT_EQ(bmp.image.height, 3);
}

// image-generator: writes the sample game's pictures as PNG files from a recipe, so
// that no art is committed: scenery and things drawn from shaded, outlined shapes,
// with the flat kinds and labels for what needs no more.
//
//   image-generator RECIPE ROOT [FONT]
//
// RECIPE holds one picture a line, cells separated by tabs ('#' starts a comment):
//   path  width  height  kind  colour  [colour2]  [label  [label size]]
// path is a game path ("scenes\village\square_back.png") written under ROOT, as a PNG,
// for a path ending in ".jpg" as a JPEG (opaque: its alpha is dropped), for ".tga" as
// an uncompressed 32-bit TGA (the particle textures); colours are RRGGBB or AARRGGBB
// in hex. Kinds:
//   gradient  opaque, colour at the top to colour2 at the bottom
//   bands     opaque vertical bands alternating colour and colour2 every 128 pixels
//   box       an opaque rectangle of colour with a border of colour2
//   disc      a disc of colour on transparency, edge smoothed over one pixel
//   ring      a ring of colour around a transparent hole, on transparency
//   glow      a soft disc whose alpha falls from the centre to the edge
//   spark     a glow whose colour falls to black with its alpha, so that added
//             (additive particles add the colour and ignore alpha) it stays soft
//   arrow     a mouse pointer with its tip at the top-left corner, colour edged with
//             colour2, on transparency
//   frame     a band of colour a twelfth of the smaller side wide along the edges,
//             lined inside with colour2, around a transparent middle
//   boxes     rectangles of colour with a border of colour2 on transparency, listed
//             in the label cell as "left,top,right,bottom[:label]" separated by ';'
//             (drawn in order; each label is centred in its own rectangle)
//   shapes    outlined shapes on transparency, painted in order over each other, listed
//             in the label cell separated by ';' (and on the lines below that start
//             with a space or a tab, one or more a line) as
//             "NAME N,N,... [FILL [EDGE]] [OPTION...]" with the fill and a two-pixel
//             edge (default colour and colour2); NAME is
//             rect L,T,R,B[,RADIUS]   disc CX,CY,R   ellipse CX,CY,RX,RY
//             ring CX,CY,R,WIDTH (a band centred on radius R)   line X1,Y1,X2,Y2,WIDTH
//             (round ends)   poly X,Y,X,Y,X,Y,... (three points or more)
//             and "text X,Y[,SIZE] WORDS" writes the words (an underscore for each
//             blank) centred on the point in the label's dark grey, at 20 points or
//             the size, over what is painted there
//             and the options paint the fill (over the shape's own bounds):
//             to:RRGGBB (a fade to that colour at the bottom)   shade (lit from the
//             top left)   grain:LEVELS[,SIZE] (noise, in blotches SIZE pixels across)
//             bricks:W,H (staggered courses; the joints in the edge colour)
//             boards:W (vertical boards)   floor:H (floorboards with staggered ends)
//             edge:WIDTH (0: none)   soft:PIXELS (the outline feathered, no edge).
//             The cells after the list are the label and its size; a size written
//             SIZE@X,Y centres the label there. Over a dark middle it is light.
//   curve:X0,Y0,X1,Y1,X2,Y2,X3,Y3,W
//             a cord W pixels thick along the cubic curve from (X0, Y0) to (X3, Y3)
//             pulled towards (X1, Y1) and (X2, Y2), edged in colour2, on transparency
//   annulus:INNER,OUTER[,GAP]
//             a band of colour between two radii around the centre, edged in colour2,
//             with a gap of GAP degrees at the top (so that its turning shows)
// The label is centred in dark grey, on the opaque pixels only, with the font FONT at
// 20 points or the size given.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "backend/sys/encoding.h"

namespace {

struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string label;
};

struct Shape {
    std::string name;
    std::vector<float> numbers;
    uint32_t fill = 0;
    uint32_t edge = 0;
    // How the fill is painted (the options after the colours).
    float edgeWidth = 2.0f;
    bool shade = false;     // lit from the top left
    bool fade = false;      // fill to fadeTo from the shape's top to its bottom
    uint32_t fadeTo = 0;
    float soft = 0.0f;      // the outline feathered over this many pixels, no edge
    float grain = 0.0f;     // noise of this many levels...
    float grainSize = 1.0f; // ...in blotches this many pixels across
    int bricksWide = 0, bricksHigh = 0; // staggered courses, mortar in the edge colour
    int boards = 0;         // vertical boards this wide, the gaps in the edge colour
    int floor = 0;          // horizontal boards this high with staggered ends
};

// Words written at a point of a picture of shapes.
struct Text {
    int x = 0, y = 0, size = 20;
    std::string words;
};

struct Recipe {
    std::string path;
    int width = 0;
    int height = 0;
    std::string kind;
    std::vector<float> shape; // the numbers after "kind:"
    uint32_t colour = 0xFF000000;
    uint32_t colour2 = 0xFF000000;
    std::string label;
    int labelSize = 20;
    int labelX = -1, labelY = -1; // the label's centre; the picture's own when not given
    std::vector<Area> boxes;
    std::vector<Shape> shapes;
    std::vector<Text> texts;
};

bool ParseColour(const std::string& text, uint32_t* colour)
{
    if (text.size() != 6 && text.size() != 8)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (*end)
        return false;
    *colour = text.size() == 6 ? (0xFF000000u | static_cast<uint32_t>(value)) : static_cast<uint32_t>(value);
    return true;
}

// The cells between separators; empty cells do not count.
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> cells;
    size_t start = 0;
    while (start <= line.size()) {
        const size_t at = line.find(separator, start);
        const std::string cell = line.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!cell.empty())
            cells.push_back(cell);
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return cells;
}

// Every folder on the way to a file.
bool MakeFolders(const std::string& file)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    return !error;
}

uint32_t Lerp(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Transparent pixels are stored as zero, so the additive blends add nothing there.
uint32_t WithCoverage(uint32_t colour, float coverage)
{
    if (coverage <= 0.0f)
        return 0;
    if (coverage > 1.0f)
        coverage = 1.0f;
    const uint32_t alpha = static_cast<uint32_t>(std::lround((colour >> 24) * coverage));
    return alpha == 0 ? 0 : (alpha << 24 | (colour & 0x00FFFFFFu));
}

// The pointer's outline in units of the picture's size, tip first.
const float kArrow[][2] = {{0.0f, 0.0f},   {0.0f, 0.86f},  {0.24f, 0.66f}, {0.42f, 1.0f},
                           {0.58f, 0.92f}, {0.41f, 0.6f},  {0.72f, 0.6f}};

bool InArrow(float x, float y, int width, int height)
{
    // The even-odd rule over the outline's edges.
    const int n = static_cast<int>(sizeof kArrow / sizeof kArrow[0]);
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const float xi = kArrow[i][0] * width, yi = kArrow[i][1] * height;
        const float xj = kArrow[j][0] * width, yj = kArrow[j][1] * height;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

uint32_t ArrowPixel(const Recipe& r, int x, int y)
{
    const float px = x + 0.5f, py = y + 0.5f;
    if (!InArrow(px, py, r.width, r.height))
        return 0;
    // Two pixels from the outline in any direction is the edge.
    const float edge = 2.0f;
    const bool inner = InArrow(px - edge, py, r.width, r.height) && InArrow(px + edge, py, r.width, r.height) &&
                       InArrow(px, py - edge, r.width, r.height) && InArrow(px, py + edge, r.width, r.height);
    return inner ? r.colour : r.colour2;
}

uint32_t FramePixel(const Recipe& r, int x, int y)
{
    const int band = (r.width < r.height ? r.width : r.height) / 12;
    const int fromEdge = std::min(std::min(x, y), std::min(r.width - 1 - x, r.height - 1 - y));
    if (fromEdge >= band)
        return 0;
    return fromEdge >= band - 2 ? r.colour2 : r.colour;
}

// "l,t,r,b[:label];..." inside the picture; false for anything else.
bool ParseBoxes(const std::string& text, int width, int height, std::vector<Area>* boxes)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const size_t colon = item.find(':');
        Area a;
        char tail = 0;
        if (std::sscanf(item.substr(0, colon).c_str(), "%d,%d,%d,%d%c", &a.left, &a.top, &a.right, &a.bottom,
                        &tail) != 4 ||
            a.left < 0 || a.top < 0 || a.right > width || a.bottom > height || a.left >= a.right ||
            a.top >= a.bottom)
            return false;
        if (colon != std::string::npos)
            a.label = item.substr(colon + 1);
        boxes->push_back(a);
        start = end + 1;
    }
    return !boxes->empty();
}

// Numbers separated by commas; false for anything that is not a finite number.
bool ParseNumbers(const std::string& text, std::vector<float>* numbers)
{
    for (const std::string& number : Split(text, ',')) {
        char* stop = nullptr;
        const float value = std::strtof(number.c_str(), &stop);
        if (*stop || !std::isfinite(value) || std::fabs(value) > 100000.0f)
            return false;
        numbers->push_back(value);
    }
    return !numbers->empty();
}

// One option word after a shape's colours ("shade", "soft:8", "bricks:40,20"...).
bool ParseOption(const std::string& word, Shape* shape)
{
    const size_t colon = word.find(':');
    const std::string name = word.substr(0, colon);
    std::vector<float> n;
    if (colon == std::string::npos) {
        if (name != "shade")
            return false;
        shape->shade = true;
        return true;
    }
    const std::string value = word.substr(colon + 1);
    if (name == "to")
        return shape->fade = ParseColour(value, &shape->fadeTo);
    if (!ParseNumbers(value, &n) || n[0] < 0.0f || n[0] > 4096.0f)
        return false;
    const int whole = static_cast<int>(n[0]);
    if (name == "edge" && n.size() == 1)
        shape->edgeWidth = n[0];
    else if (name == "soft" && n.size() == 1)
        shape->soft = n[0];
    else if (name == "grain" && n.size() <= 2 && (n.size() < 2 || (n[1] >= 1.0f && n[1] <= 4096.0f)))
        shape->grain = n[0], shape->grainSize = n.size() > 1 ? n[1] : 1.0f;
    else if (name == "bricks" && n.size() == 2 && whole >= 4 && n[1] >= 4.0f && n[1] <= 4096.0f)
        shape->bricksWide = whole, shape->bricksHigh = static_cast<int>(n[1]);
    else if (name == "boards" && n.size() == 1 && whole >= 4)
        shape->boards = whole;
    else if (name == "floor" && n.size() == 1 && whole >= 4)
        shape->floor = whole;
    else
        return false;
    return true;
}

// "text X,Y[,SIZE] WORDS" inside the picture; false for anything else.
bool ParseText(const std::vector<std::string>& words, int width, int height, std::vector<Text>* texts)
{
    std::vector<float> n;
    if (words.size() < 3 || !ParseNumbers(words[1], &n) || n.size() < 2 || n.size() > 3)
        return false;
    Text text;
    text.x = static_cast<int>(n[0]);
    text.y = static_cast<int>(n[1]);
    text.size = n.size() > 2 ? static_cast<int>(n[2]) : 20;
    if (text.x < 0 || text.y < 0 || text.x > width || text.y > height || text.size < 6 || text.size > 200)
        return false;
    for (size_t i = 2; i < words.size(); ++i)
        text.words += (i > 2 ? " " : "") + words[i];
    for (char& c : text.words)
        c = c == '_' ? ' ' : c;
    texts->push_back(std::move(text));
    return true;
}

// "NAME n,n,... [FILL [EDGE]] [OPTION...];..." and texts; false for anything else.
bool ParseShapes(const std::string& text, uint32_t fill, uint32_t edge, int width, int height,
                 std::vector<Shape>* shapes, std::vector<Text>* texts)
{
    struct Form {
        const char* name;
        size_t least, most;
    };
    static const Form kForms[] = {{"rect", 4, 5}, {"disc", 3, 3}, {"ellipse", 4, 4}, {"ring", 4, 4},
                                  {"line", 5, 5}, {"poly", 6, 64}};
    for (const std::string& item : Split(text, ';')) {
        const std::vector<std::string> words = Split(item, ' ');
        if (words.empty())
            continue;
        if (words[0] == "text") {
            if (!ParseText(words, width, height, texts))
                return false;
            continue;
        }
        if (words.size() < 2)
            return false;
        Shape shape;
        shape.name = words[0];
        shape.fill = fill;
        shape.edge = edge;
        if (!ParseNumbers(words[1], &shape.numbers))
            return false;
        size_t next = 2;
        if (words.size() > next && ParseColour(words[next], &shape.fill))
            ++next;
        if (next == 3 && words.size() > next && ParseColour(words[next], &shape.edge))
            ++next;
        for (; next < words.size(); ++next) {
            if (!ParseOption(words[next], &shape))
                return false;
        }
        bool known = false;
        for (const Form& form : kForms) {
            if (shape.name == form.name) {
                known = shape.numbers.size() >= form.least && shape.numbers.size() <= form.most &&
                        (shape.name != "poly" || shape.numbers.size() % 2 == 0) &&
                        (shape.name != "ellipse" || (shape.numbers[2] > 0.0f && shape.numbers[3] > 0.0f));
            }
        }
        if (!known)
            return false;
        shapes->push_back(std::move(shape));
    }
    return !shapes->empty() || !texts->empty();
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float length = dx * dx + dy * dy;
    const float t = length > 0.0f ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The signed distance from the point to the shape's outline: below zero inside.
float ShapeDistance(const Shape& s, float px, float py)
{
    const std::vector<float>& n = s.numbers;
    if (s.name == "rect") {
        const float radius = n.size() > 4 ? n[4] : 0.0f;
        const float cx = (n[0] + n[2]) / 2.0f, cy = (n[1] + n[3]) / 2.0f;
        const float qx = std::fabs(px - cx) - (std::fabs(n[2] - n[0]) / 2.0f - radius);
        const float qy = std::fabs(py - cy) - (std::fabs(n[3] - n[1]) / 2.0f - radius);
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    }
    if (s.name == "disc")
        return std::hypot(px - n[0], py - n[1]) - n[2];
    if (s.name == "ellipse") {
        const float k = std::hypot((px - n[0]) / n[2], (py - n[1]) / n[3]);
        return (k - 1.0f) * std::min(n[2], n[3]);
    }
    if (s.name == "ring")
        return std::fabs(std::hypot(px - n[0], py - n[1]) - n[2]) - n[3] / 2.0f;
    if (s.name == "line")
        return SegmentDistance(px, py, n[0], n[1], n[2], n[3]) - n[4] / 2.0f;
    // poly: the nearest edge, inside by the even-odd rule.
    const size_t points = n.size() / 2;
    float nearest = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = points - 1; i < points; j = i++) {
        const float xi = n[2 * i], yi = n[2 * i + 1], xj = n[2 * j], yj = n[2 * j + 1];
        nearest = std::min(nearest, SegmentDistance(px, py, xi, yi, xj, yj));
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside ? -nearest : nearest;
}

// Source over destination, both with straight alpha.
uint32_t Over(uint32_t source, uint32_t destination)
{
    const float sa = (source >> 24) / 255.0f, da = (destination >> 24) / 255.0f;
    const float a = sa + da * (1.0f - sa);
    if (a <= 0.0f)
        return 0;
    uint32_t out = static_cast<uint32_t>(std::lround(a * 255.0f)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const float sc = (source >> shift) & 0xFF, dc = (destination >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround((sc * sa + dc * da * (1.0f - sa)) / a)) << shift;
    }
    return out;
}

// The box the shape's outline lies in: left, top, right, bottom.
std::array<float, 4> ShapeBounds(const Shape& s)
{
    const std::vector<float>& n = s.numbers;
    if (s.name == "disc")
        return {n[0] - n[2], n[1] - n[2], n[0] + n[2], n[1] + n[2]};
    if (s.name == "ellipse")
        return {n[0] - n[2], n[1] - n[3], n[0] + n[2], n[1] + n[3]};
    if (s.name == "ring") {
        const float r = n[2] + n[3] / 2.0f;
        return {n[0] - r, n[1] - r, n[0] + r, n[1] + r};
    }
    const size_t points = s.name == "rect" || s.name == "line" ? 4 : n.size();
    std::array<float, 4> box = {n[0], n[1], n[0], n[1]};
    for (size_t i = 0; i + 1 < points; i += 2) {
        box[0] = std::min(box[0], n[i]), box[2] = std::max(box[2], n[i]);
        box[1] = std::min(box[1], n[i + 1]), box[3] = std::max(box[3], n[i + 1]);
    }
    const float half = s.name == "line" ? n[4] / 2.0f : 0.0f;
    return {box[0] - half, box[1] - half, box[2] + half, box[3] + half};
}

// A repeatable value in [0, 1) for a cell of the plane.
float Hash(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFFu) / 65536.0f;
}

// Smooth noise in [0, 1): the cell values blended over cells `size` pixels across.
float Noise(float x, float y, float size)
{
    if (size <= 1.0f)
        return Hash(static_cast<int>(x), static_cast<int>(y), 7);
    const float gx = x / size, gy = y / size;
    const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
    float fx = gx - ix, fy = gy - iy;
    fx = fx * fx * (3.0f - 2.0f * fx), fy = fy * fy * (3.0f - 2.0f * fy);
    const float top = Hash(ix, iy, 7) + (Hash(ix + 1, iy, 7) - Hash(ix, iy, 7)) * fx;
    const float bottom = Hash(ix, iy + 1, 7) + (Hash(ix + 1, iy + 1, 7) - Hash(ix, iy + 1, 7)) * fx;
    return top + (bottom - top) * fy;
}

// The colour's red, green and blue scaled by `factor` and moved by `offset` levels.
uint32_t Tone(uint32_t colour, float factor, float offset)
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float c = ((colour >> shift) & 0xFF) * factor + offset;
        out |= static_cast<uint32_t>(std::lround(std::clamp(c, 0.0f, 255.0f))) << shift;
    }
    return out;
}

// The fill at a point inside the shape, `box` being its bounds: the fade, the board or
// stone it falls on (the joints in the edge colour), the light and the grain.
uint32_t FillAt(const Shape& s, const std::array<float, 4>& box, float px, float py)
{
    const float w = std::max(box[2] - box[0], 1.0f), h = std::max(box[3] - box[1], 1.0f);
    const float u = std::clamp((px - box[0]) / w, 0.0f, 1.0f), v = std::clamp((py - box[1]) / h, 0.0f, 1.0f);
    uint32_t colour = s.fade ? Lerp(s.fill, s.fadeTo, v) : s.fill;
    // Whole pixels from the box's corner (a feathered edge reaches a little outside it).
    const int lx = std::max(0, static_cast<int>(std::floor(px - box[0])));
    const int ly = std::max(0, static_cast<int>(std::floor(py - box[1])));
    const int joint = 2;
    float factor = 1.0f;
    if (s.bricksWide > 0) {
        const int row = ly / s.bricksHigh;
        const int shifted = lx + (row % 2) * (s.bricksWide / 2);
        if (ly % s.bricksHigh < joint || shifted % s.bricksWide < joint)
            return s.edge;
        factor = 0.9f + 0.2f * Hash(shifted / s.bricksWide, row, 3);
    } else if (s.boards > 0) {
        if (lx % s.boards < joint)
            return s.edge;
        factor = 0.9f + 0.2f * Hash(lx / s.boards, 0, 5);
    } else if (s.floor > 0) {
        const int row = ly / s.floor, length = s.floor * 8;
        const int along = lx + static_cast<int>(Hash(row, 1, 9) * length);
        if (ly % s.floor < joint || along % length < joint)
            return s.edge;
        factor = 0.9f + 0.2f * Hash(along / length, row, 11);
    }
    if (s.shade)
        factor *= 1.22f - 0.44f * (u * 0.4f + v * 0.6f);
    const float grain = s.grain > 0.0f ? (Noise(px, py, s.grainSize) - 0.5f) * 2.0f * s.grain : 0.0f;
    return factor == 1.0f && grain == 0.0f ? colour : Tone(colour, factor, grain);
}

void PaintShapes(const Recipe& r, std::vector<uint32_t>& pixels)
{
    for (const Shape& shape : r.shapes) {
        const std::array<float, 4> box = ShapeBounds(shape);
        // Only the pixels near the shape are looked at, so a scene of many shapes stays fast.
        const float reach = shape.soft / 2.0f + 2.0f;
        const int left = std::max(0, static_cast<int>(std::floor(box[0] - reach)));
        const int top = std::max(0, static_cast<int>(std::floor(box[1] - reach)));
        const int right = std::min(r.width, static_cast<int>(std::ceil(box[2] + reach)));
        const int bottom = std::min(r.height, static_cast<int>(std::ceil(box[3] + reach)));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float d = ShapeDistance(shape, px, py);
                float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (shape.soft > 0.0f) {
                    const float t = std::clamp(0.5f - d / shape.soft, 0.0f, 1.0f);
                    coverage = t * t * (3.0f - 2.0f * t);
                }
                if (coverage <= 0.0f)
                    continue;
                const uint32_t fill = FillAt(shape, box, px, py);
                const bool edged = shape.soft <= 0.0f && shape.edgeWidth > 0.0f;
                const uint32_t colour =
                    edged ? Lerp(shape.edge, fill, std::clamp(-d - shape.edgeWidth + 0.5f, 0.0f, 1.0f)) : fill;
                uint32_t& p = pixels[static_cast<size_t>(y) * r.width + x];
                p = Over(WithCoverage(colour, coverage), p);
            }
        }
    }
}

// The edge (the outer 1.5 pixels) in colour2, the rest in colour.
uint32_t Edged(const Recipe& r, float coverage, float depth)
{
    return WithCoverage(depth < 1.5f ? r.colour2 : r.colour, coverage);
}

void PaintCurve(const Recipe& r, std::vector<uint32_t>& pixels)
{
    const std::vector<float>& c = r.shape;
    constexpr int kSegments = 64;
    float points[kSegments + 1][2];
    for (int i = 0; i <= kSegments; ++i) {
        const float t = float(i) / kSegments, u = 1.0f - t;
        const float a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
        points[i][0] = a * c[0] + b * c[2] + d * c[4] + e * c[6];
        points[i][1] = a * c[1] + b * c[3] + d * c[5] + e * c[7];
    }
    const float half = c[8] / 2.0f;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            float nearest = 1e9f;
            for (int i = 0; i < kSegments; ++i)
                nearest = std::min(nearest, SegmentDistance(x + 0.5f, y + 0.5f, points[i][0], points[i][1],
                                                            points[i + 1][0], points[i + 1][1]));
            pixels[static_cast<size_t>(y) * r.width + x] = Edged(r, half + 0.5f - nearest, half - nearest);
        }
    }
}

void PaintAnnulus(const Recipe& r, std::vector<uint32_t>& pixels)
{
    const float inner = r.shape[0], outer = r.shape[1];
    const float gap = r.shape.size() > 2 ? r.shape[2] : 0.0f;
    const float cx = r.width / 2.0f, cy = r.height / 2.0f;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float d = std::hypot(dx, dy);
            // Degrees clockwise from the top.
            const float angle = std::fabs(std::atan2(dx, -dy)) * 57.29578f;
            const float depth = std::min(outer - d, d - inner);
            float coverage = depth + 0.5f;
            if (gap > 0.0f)
                coverage = std::min(coverage, (angle - gap / 2.0f) * d / 57.29578f + 0.5f);
            pixels[static_cast<size_t>(y) * r.width + x] = Edged(r, coverage, depth);
        }
    }
}

void Paint(const Recipe& r, std::vector<uint32_t>& pixels)
{
    if (r.kind == "shapes") {
        PaintShapes(r, pixels);
        return;
    }
    if (r.kind == "curve")
        return PaintCurve(r, pixels);
    if (r.kind == "annulus")
        return PaintAnnulus(r, pixels);
    for (const Area& a : r.boxes) {
        for (int y = a.top; y < a.bottom; ++y) {
            for (int x = a.left; x < a.right; ++x) {
                const bool border = x < a.left + 3 || y < a.top + 3 || x >= a.right - 3 || y >= a.bottom - 3;
                pixels[static_cast<size_t>(y) * r.width + x] = border ? r.colour2 : r.colour;
            }
        }
    }
    const float cx = r.width / 2.0f, cy = r.height / 2.0f;
    const float radius = (r.width < r.height ? r.width : r.height) / 2.0f - 1.0f;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            uint32_t& p = pixels[static_cast<size_t>(y) * r.width + x];
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (r.kind == "gradient") {
                p = Lerp(r.colour, r.colour2, r.height > 1 ? y / float(r.height - 1) : 0.0f);
            } else if (r.kind == "bands") {
                p = ((x / 128) % 2) ? r.colour2 : r.colour;
            } else if (r.kind == "box") {
                const bool border = x < 4 || y < 4 || x >= r.width - 4 || y >= r.height - 4;
                p = border ? r.colour2 : r.colour;
            } else if (r.kind == "disc") {
                p = WithCoverage(r.colour, radius + 0.5f - d);
            } else if (r.kind == "ring") {
                const float hole = radius * 0.45f;
                const float outer = radius + 0.5f - d, inner = d - hole + 0.5f;
                p = WithCoverage(r.colour, outer < inner ? outer : inner);
            } else if (r.kind == "glow") {
                p = WithCoverage(r.colour, 1.0f - d / (radius + 1.0f));
            } else if (r.kind == "arrow") {
                p = ArrowPixel(r, x, y);
            } else if (r.kind == "frame") {
                p = FramePixel(r, x, y);
            } else if (r.kind == "spark") {
                const float coverage = std::max(0.0f, 1.0f - d / (radius + 1.0f));
                p = WithCoverage(Lerp(0xFF000000u | (r.colour & 0x00FFFFFFu), 0xFF000000u, 1.0f - coverage), coverage);
            }
        }
    }
}

// Blends a label onto the picture, centred in the area, in dark grey; with `fitInk`,
// over a dark middle in a light ink with a dark shadow, so that it reads on any shape.
void DrawLabel(const std::string& label, const Area& area, int width, int height, TTF_Font* font,
               std::vector<uint32_t>& pixels, bool fitInk = false)
{
    if (label.empty() || !font)
        return;
    uint32_t ink = 0xFF202020u;
    bool shadow = false;
    if (fitInk) {
        const int cx = std::clamp((area.left + area.right) / 2, 0, width - 1);
        const int cy = std::clamp((area.top + area.bottom) / 2, 0, height - 1);
        const uint32_t under = pixels[static_cast<size_t>(cy) * width + cx];
        const float light = 0.3f * ((under >> 16) & 0xFF) + 0.59f * ((under >> 8) & 0xFF) + 0.11f * (under & 0xFF);
        if (light < 128.0f)
            ink = 0xFFF4ECD8u, shadow = true;
    }
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, sys::Cp1252ToUtf8(label).c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw)
        return;
    SDL_Surface* text = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!text)
        return;
    const int left = area.left + (area.right - area.left - text->w) / 2;
    const int top = area.top + (area.bottom - area.top - text->h) / 2;
    auto Blend = [&](int dx, int dy, uint32_t colour, float strength) {
        for (int y = 0; y < text->h; ++y) {
            for (int x = 0; x < text->w; ++x) {
                const int px = left + x + dx, py = top + y + dy;
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                const uint32_t t = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(text->pixels) +
                                                                     y * text->pitch)[x];
                const float a = (t >> 24) / 255.0f * strength;
                uint32_t& p = pixels[static_cast<size_t>(py) * width + px];
                if (a > 0.0f && (p >> 24) > 0)
                    p = (p & 0xFF000000u) | (Lerp(p, colour, a) & 0x00FFFFFFu);
            }
        }
    };
    if (shadow)
        Blend(1, 2, 0xFF000000u, 0.7f);
    Blend(0, 0, ink, 1.0f);
    SDL_FreeSurface(text);
}

bool IsJpeg(const std::string& file)
{
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".jpg") == 0;
}

bool IsTga(const std::string& file)
{
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".tga") == 0;
}

// Type 2 (true colour, no compression), 32 bits with 8 of alpha, rows from the top.
bool WriteTga(const std::string& file, int width, int height, const std::vector<uint32_t>& pixels)
{
    unsigned char header[18] = {};
    header[2] = 2;
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = 32;
    header[17] = 0x28; // 8 alpha bits, top-left origin
    std::vector<unsigned char> bytes(header, header + sizeof header);
    for (uint32_t p : pixels) {
        bytes.push_back(static_cast<unsigned char>(p));       // blue
        bytes.push_back(static_cast<unsigned char>(p >> 8));  // green
        bytes.push_back(static_cast<unsigned char>(p >> 16)); // red
        bytes.push_back(static_cast<unsigned char>(p >> 24)); // alpha
    }
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

bool WriteImage(const std::string& file, int width, int height, std::vector<uint32_t>& pixels)
{
    if (IsTga(file))
        return WriteTga(file, width, height, pixels);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    const bool ok = (IsJpeg(file) ? IMG_SaveJPG(surface, file.c_str(), 92) : IMG_SavePNG(surface, file.c_str())) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

bool ParseLine(const std::string& line, const std::string& more, Recipe* r)
{
    const std::vector<std::string> cells = Split(line, '\t');
    if (cells.size() < 5)
        return false;
    r->path = cells[0];
    r->width = std::atoi(cells[1].c_str());
    r->height = std::atoi(cells[2].c_str());
    r->kind = cells[3];
    const size_t colon = r->kind.find(':');
    if (colon != std::string::npos) {
        std::string numbers = r->kind.substr(colon + 1);
        r->kind.resize(colon);
        for (char& c : numbers)
            c = c == ',' ? ' ' : c;
        const char* at = numbers.c_str();
        char* end = nullptr;
        for (float value = std::strtof(at, &end); end != at; value = std::strtof(at, &end)) {
            if (!std::isfinite(value) || std::fabs(value) > 100000.0f)
                return false;
            r->shape.push_back(value);
            at = end;
        }
        if (*at)
            return false;
    }
    if (r->width <= 0 || r->height <= 0 || r->width > 8192 || r->height > 8192 || !ParseColour(cells[4], &r->colour))
        return false;
    size_t next = 5;
    if (cells.size() > next && ParseColour(cells[next], &r->colour2))
        ++next;
    // A picture of shapes holds its list first (continued on the lines below it), then its label.
    std::string shapes;
    if (r->kind == "shapes") {
        if (cells.size() > next)
            shapes = cells[next++];
        shapes += more;
    }
    if (cells.size() > next)
        r->label = cells[next];
    if (cells.size() > next + 1) {
        const std::string& size = cells[next + 1];
        char tail = 0;
        const int read = std::sscanf(size.c_str(), "%d@%d,%d%c", &r->labelSize, &r->labelX, &r->labelY, &tail);
        if ((read != 1 && read != 3) || (read == 1 && size.find('@') != std::string::npos))
            return false;
        if (r->labelSize < 6 || r->labelSize > 200)
            return false;
        if (read == 3 && (r->labelX < 0 || r->labelY < 0 || r->labelX > r->width || r->labelY > r->height))
            return false;
    }
    if (!more.empty() && r->kind != "shapes")
        return false;
    if (r->kind == "curve")
        return r->shape.size() == 9 && r->shape[8] > 0.0f;
    if (r->kind == "annulus")
        return (r->shape.size() == 2 || r->shape.size() == 3) && r->shape[0] < r->shape[1];
    if (!r->shape.empty())
        return false;
    if (r->kind == "boxes") {
        const bool ok = ParseBoxes(r->label, r->width, r->height, &r->boxes);
        r->label.clear();
        return ok;
    }
    if (r->kind == "shapes")
        return ParseShapes(shapes, r->colour, r->colour2, r->width, r->height, &r->shapes, &r->texts);
    return r->kind == "gradient" || r->kind == "bands" || r->kind == "box" || r->kind == "disc" ||
           r->kind == "ring" || r->kind == "glow" || r->kind == "arrow" || r->kind == "frame" ||
           r->kind == "spark";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: image-generator RECIPE ROOT [FONT]\n");
        return 2;
    }
    FILE* recipe = std::fopen(argv[1], "r");
    if (!recipe) {
        std::fprintf(stderr, "image-generator: cannot read %s\n", argv[1]);
        return 1;
    }
    // One font a label size, opened when a label first needs it.
    std::map<int, TTF_Font*> fonts;
    const bool haveFonts = argc > 3 && TTF_Init() == 0;
    auto FontOfSize = [&](int size) -> TTF_Font* {
        if (!haveFonts)
            return nullptr;
        auto found = fonts.find(size);
        if (found == fonts.end())
            found = fonts.emplace(size, TTF_OpenFont(argv[3], size)).first;
        return found->second;
    };

    // A line that starts with a space or a tab continues the shape list above it.
    struct Entry {
        int lineNumber;
        std::string line, more;
    };
    std::vector<Entry> entries;
    int status = 0, lineNumber = 0, written = 0;
    std::string line;
    for (int c = std::fgetc(recipe); c != EOF || !line.empty(); c = std::fgetc(recipe)) {
        if (c != '\n' && c != EOF) {
            line += static_cast<char>(c);
            continue;
        }
        ++lineNumber;
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line[start] != '#') {
            if (start == 0) {
                entries.push_back({lineNumber, line, {}});
            } else if (!entries.empty()) {
                entries.back().more.append(1, ';').append(line, start, std::string::npos);
            } else {
                std::fprintf(stderr, "image-generator: %s:%d: a continuation without a picture\n", argv[1],
                             lineNumber);
                status = 1;
            }
        }
        line.clear();
        if (c == EOF)
            break;
    }
    // Lines are read and folders made in order; the pictures are then painted and written
    // on a few threads (the scenes' large, grainy pictures take most of the time to
    // compress), the labels one at a time, as the font library is not thread-safe.
    struct Job {
        Recipe recipe;
        std::string file;
    };
    std::vector<Job> jobs;
    for (const Entry& entry : entries) {
        Job job;
        if (!ParseLine(entry.line, entry.more, &job.recipe)) {
            std::fprintf(stderr, "image-generator: %s:%d: not a picture line\n", argv[1], entry.lineNumber);
            status = 1;
            continue;
        }
        job.file = std::string(argv[2]) + "/" + job.recipe.path;
        for (char& c : job.file) {
            if (c == '\\')
                c = '/';
        }
        if (!MakeFolders(job.file)) {
            std::fprintf(stderr, "image-generator: cannot write %s\n", job.file.c_str());
            status = 1;
            continue;
        }
        jobs.push_back(std::move(job));
    }
    std::mutex labelling;
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0}, done{0};
    auto Work = [&] {
        for (size_t at = next++; at < jobs.size(); at = next++) {
            const Recipe& r = jobs[at].recipe;
            std::vector<uint32_t> pixels(static_cast<size_t>(r.width) * r.height, 0);
            Paint(r, pixels);
            if (!r.label.empty() || !r.boxes.empty() || !r.texts.empty()) {
                const std::lock_guard<std::mutex> lock(labelling);
                TTF_Font* font = FontOfSize(r.labelSize);
                const Area whole = r.labelX < 0 ? Area{0, 0, r.width, r.height, {}}
                                                : Area{r.labelX, r.labelY, r.labelX, r.labelY, {}};
                DrawLabel(r.label, whole, r.width, r.height, font, pixels, r.kind == "shapes");
                for (const Area& a : r.boxes)
                    DrawLabel(a.label, a, r.width, r.height, font, pixels);
                for (const Text& t : r.texts)
                    DrawLabel(t.words, Area{t.x, t.y, t.x, t.y, {}}, r.width, r.height, FontOfSize(t.size), pixels);
            }
            if (!WriteImage(jobs[at].file, r.width, r.height, pixels)) {
                std::fprintf(stderr, "image-generator: cannot write %s\n", jobs[at].file.c_str());
                ++failed;
                continue;
            }
            ++done;
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < threads; ++i)
        workers.emplace_back(Work);
    Work();
    for (std::thread& worker : workers)
        worker.join();
    written = done;
    if (failed > 0)
        status = 1;
    std::fclose(recipe);
    for (const auto& [size, font] : fonts) {
        if (font)
            TTF_CloseFont(font);
    }
    if (TTF_WasInit())
        TTF_Quit();
    if (written == 0 && status == 0)
        std::fprintf(stderr, "image-generator: %s holds no picture\n", argv[1]);
    return status;
}

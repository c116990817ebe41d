// Y'CbCr to RGB for decoded video pictures: BT.601 in video range (16-235), the
// coefficients of both Theora colour spaces, from 4:2:0, 4:2:2 or 4:4:4 planes into
// four bytes per pixel in the byte order of an output mode.
#pragma once

#include <cstdint>

namespace video {

// The byte order of a frame's pixels; alpha is always 255. The numbers are the
// output modes the movie player (3) and the video object (2) ask for.
enum class OutputMode {
    Rgba = 2, // bytes R, G, B, A
    Argb = 3, // bytes A, R, G, B
};

// One plane of a decoded frame: the whole coded frame, rows top first.
struct Plane {
    const uint8_t* data = nullptr;
    int stride = 0;
};

// Where the shown picture lies in the coded frame, in luma samples, and how far the
// chroma planes are subsampled (shift 1 halves that direction).
struct PictureLayout {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int chromaShiftX = 0;
    int chromaShiftY = 0;
};

// Converts the picture into out (width x height x 4 bytes, tightly packed). Chroma is
// taken at the frame position of each luma sample, so an odd picture offset pairs
// each pixel with the chroma sample that was coded for it.
void ConvertPicture(const Plane planes[3], const PictureLayout& layout, OutputMode mode, uint8_t* out);

} // namespace video

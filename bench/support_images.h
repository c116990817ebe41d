// Pictures for the drawing benchmarks, written as PNG files into a scratch folder.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class CBenchImages {
public:
    CBenchImages()
    {
        // mkdtemp overwrites the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/marrowick-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        m_folder = pattern;
    }
    ~CBenchImages()
    {
        // With an error code, a failed removal does not throw a filesystem error out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // A copy would delete the same folder a second time, while the other object might still use
    // it.
    CBenchImages(const CBenchImages&) = delete;
    CBenchImages& operator=(const CBenchImages&) = delete;

    std::string Path(const std::string& name) const { return m_folder + "/" + name; }
    const std::string& Folder() const { return m_folder; }
    // A gradient (opaque) or a disc on transparency (alpha).
    void Write(const std::string& name, int w, int h, bool alpha) const
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        Uint32* p = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double d = std::hypot(x - w / 2.0, y - h / 2.0);
                // Red grows with x and green with y: at w = 1024, x = 512 gives 127.
                Uint32 c = 0xFF000000u | Uint32(x * 255 / w) << 16 | Uint32(y * 255 / h) << 8 | 0x60;
                // The radius comes from the width alone: for 64 it is 31 pixels, at alpha 0xC0.
                if (alpha)
                    c = d < w / 2.0 - 1 ? 0xC0E08040u : 0;
                // The pitch is in bytes, hence the division by four.
                p[y * (s->pitch / 4) + x] = c;
            }
        }
        IMG_SavePNG(s, Path(name).c_str());
        SDL_FreeSurface(s);
    }

private:
    std::string m_folder;
};

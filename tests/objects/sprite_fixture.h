// A headless device made the drawing device of the game, and a folder of images
// written by the test, which sprites load from disk (no archive is open).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/gfx/screen.h"
#include "objects/objsprite.h"
#include "support/drawing.h"
#include "support/support.h"

class SpriteFixture {
public:
    explicit SpriteFixture(uint32_t maxTexture = 2048) : m_folder(m_dir.Path())
    {
        Device = m_headless.Get();
        MaxTextureWidth = MaxTextureHeight = maxTexture;
        Device->Clear(0xFF000000);
    }
    ~SpriteFixture()
    {
        Device = nullptr;
        MaxTextureWidth = MaxTextureHeight = 256;
    }
    SpriteFixture(const SpriteFixture&) = delete;
    SpriteFixture& operator=(const SpriteFixture&) = delete;

    gfx::CDevice* Get() { return m_headless.Get(); }
    testing_support::CHeadlessDevice& Headless() { return m_headless; }
    const std::string& Folder() const { return m_dir.Path(); }

    // An image file of the pixel function's colours; with alpha it is an RGBA PNG.
    void WriteImage(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& pixel,
                    bool alpha = true)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y) * w + x] = pixel(x, y);
        const std::string file = m_dir / name;
        testing_support::MakeDirs(file.substr(0, file.rfind('/')));
        ASSERT_TRUE(testing_support::SavePng(file, w, h, pixels, alpha)) << file;
    }
    void WriteSolid(const std::string& name, int w, int h, uint32_t argb, bool alpha = true)
    {
        WriteImage(name, w, h, [argb](int, int) { return argb; }, alpha);
    }

private:
    testing_support::CHeadlessDevice m_headless;
    testing_support::TempDir m_dir;
    testing_support::ScopedGameFolder m_folder;
};

// A smooth pattern: neighbouring pixels differ by at most 2 in each channel, so a
// texel sampled one place off still compares equal within the tolerance.
inline uint32_t Smooth(int x, int y)
{
    return 0xFF000000u | uint32_t((x * 2 / 3) & 0xFF) << 16 | uint32_t((y * 2 / 3) & 0xFF) << 8 |
           uint32_t(((x + y) / 3) & 0xFF);
}

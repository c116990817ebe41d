// A temporary game folder of pictures written by the test, which sprites load as
// loose files (no archive is open).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/drawing.h"
#include "support/support.h"

class SpriteImages {
public:
    SpriteImages() : m_folder(m_dir.Path()) {}
    void WriteSolid(const std::string& name, int width, int height, uint32_t argb, bool alpha = true)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, argb);
        ASSERT_TRUE(testing_support::SavePng(m_dir / name, width, height, pixels, alpha)) << name;
    }

private:
    testing_support::TempDir m_dir;
    testing_support::ScopedGameFolder m_folder;
};

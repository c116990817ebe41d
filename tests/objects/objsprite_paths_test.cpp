// A sprite's picture path comes from scene data: with an archive open and the game
// folder set, a path that climbs out of the game folder or names an absolute file
// loads nothing, with one warning, while a picture inside the folder still loads.
#include <gtest/gtest.h>

#include <algorithm>

#include "files/filecache.h"
#include "files/packer.h"
#include "objects/objsprite.h"
#include "sprite_fixture.h"

using namespace testing_support;

TEST(SpritePaths, PicturesOutsideTheGameFolderAreRefused)
{
    TempDir outside;
    SpriteFixture f;
    f.WriteSolid("scenes/test/in.png", 10, 10, 0xFF0000FF);
    ASSERT_TRUE(PackArchives());
    f.WriteSolid("scenes/test/loose.png", 12, 12, 0xFF0000FF);
    // The same picture outside the game folder, named absolutely and by climbing.
    f.WriteSolid("../" + outside.Path().substr(outside.Path().rfind('/') + 1) + "/out.png", 14, 14, 0xFFFF0000);
    ASSERT_TRUE(PathExists(outside / "out.png"));
    CFileCache cache;

    const std::string name = outside.Path().substr(outside.Path().rfind('/') + 1);
    std::string backslashed = outside / "out.png";
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    for (const std::string& path : {outside / "out.png", backslashed, "scenes\\..\\..\\" + name + "\\out.png",
                                    "..\\" + name + "\\out.png"}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        CObjSprite sprite;
        EXPECT_FALSE(sprite.Load(path.c_str()));
        EXPECT_EQ(sprite.m_width, 0);
        const std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
        EXPECT_NE(warnings.find("leads outside the game folder"), std::string::npos) << warnings;
    }

    testing::internal::CaptureStderr();
    CObjSprite packed, loose;
    EXPECT_TRUE(packed.Load("scenes\\test\\in.png"));
    EXPECT_TRUE(loose.Load("scenes\\test\\loose.png"));
    EXPECT_EQ(loose.m_width, 12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

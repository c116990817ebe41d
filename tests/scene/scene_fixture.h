// Fixtures for the scene suites: a small game tree whose scene sources are compiled
// by the scene tool and packed with the images by the packer, read back through an
// archive cache opened in the tree (as the game has in its folder); and objects of
// the tests' own classes that record what the scene does with them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "objects/gameobject.h"
#include "objects/objectfactory.h"
#include "objects/objsprite.h"
#include "files/filecache.h"
#include "files/packer.h"
#include "scene/puzzle.h"
#include "scene/scene.h"
#include "scene/scenemanager.h"
#include "support/drawing.h"
#include "support/managers.h"
#include "support/support.h"

class SceneTree {
public:
    const std::string& Root() const { return m_dir.Path(); }

    // A picture at a game path ("scenes\test\back.png"), of one colour.
    void Image(const std::string& gamePath, int width, int height, uint32_t argb, bool alpha = true)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, argb);
        const std::string file = HostPath(gamePath);
        testing_support::MakeDirs(file.substr(0, file.rfind('/')));
        ASSERT_TRUE(testing_support::SavePng(file, width, height, pixels, alpha)) << file;
    }

    // The sample's fonts and font table, so that text is measured and drawn as in the game.
    void SampleFonts()
    {
        for (const auto& entry : std::filesystem::directory_iterator(testing_support::GameDir() + "/interface/fonts"))
            testing_support::WriteFile(Root() + "/interface/fonts/" + entry.path().filename().string(),
                                       testing_support::ReadFile(entry.path().string()));
        testing_support::WriteFile(Root() + "/text/font.txt",
                                   testing_support::ReadFile(testing_support::GameDir() + "/text/font.txt"));
    }

    // Compiles a source into scenes\FOLDER\NAME.slm; the tool's messages go to *output.
    int Scene(const std::string& name, const std::string& source, std::string* output = nullptr)
    {
        const std::string folder = name.substr(0, name.find('_'));
        const std::string text = m_dir / ("src/" + name + ".scene");
        testing_support::WriteFile(text, source);
        testing_support::MakeDirs(m_dir / ("scenes/" + folder));
        return testing_support::RunCommand(testing_support::BinPath("scene-tool") + " build '" + text + "' '" +
                                               (m_dir / ("scenes/" + folder + "/" + name + ".slm")) + "' 2>&1",
                                           output);
    }

    // Packs the tree and opens the archives, with the tree as the game folder.
    void Open()
    {
        m_folder = std::make_unique<testing_support::ScopedGameFolder>(m_dir.Path());
        ASSERT_TRUE(PackArchives());
        m_cache = testing_support::MakeInstalled<CFileCache>();
    }

    static std::string HostPathIn(const std::string& root, const std::string& gamePath)
    {
        std::string file = root + "/" + gamePath;
        for (char& c : file) {
            if (c == '\\')
                c = '/';
        }
        return file;
    }
    std::string HostPath(const std::string& gamePath) const { return HostPathIn(m_dir.Path(), gamePath); }

private:
    testing_support::TempDir m_dir;
    std::unique_ptr<testing_support::ScopedGameFolder> m_folder;
    std::unique_ptr<CFileCache> m_cache;
};

// The path of a scene's file, as the scene manager forms it.
inline std::string ScenePath(const std::string& name)
{
    return "scenes\\" + name.substr(0, name.find('_')) + "\\" + name + ".slm";
}

// An object that logs its draws and updates (with the alpha it was drawn at) into a
// shared log, and is hit inside its rectangle.
class CLoggingObject : public CGameObject {
public:
    CLoggingObject(std::string* log, const std::string& label, uint32_t tag, float depth)
        : m_log(log), m_label(label)
    {
        m_typeTag = tag;
        m_position.z = depth;
        m_visible = 1;
    }
    void Draw() override { *m_log += m_label + "@" + std::to_string(m_alpha) + " "; }
    void Update(float dt) override { ++updates; }

    int updates = 0;

private:
    std::string* m_log;
    std::string m_label;
};

// A screen that logs its layers into the same log.
class CLoggingScreen : public CPuzzle {
public:
    explicit CLoggingScreen(std::string* log) : m_log(log) {}
    void DrawUnder() override { *m_log += "under "; }
    void DrawAtOverlayDepth() override { *m_log += "overlay "; }
    void EndClip() override { *m_log += "endclip "; }
    void DrawOver() override { *m_log += "over "; }
    void DrawCompletion() override { *m_log += "completion "; }
    void Update(float dt) override { ++updates; }

    int updates = 0;

private:
    std::string* m_log;
};

// A scene with an empty object list, into which a test puts its own objects.
inline CGameObject* Adopt(CScene& scene, std::unique_ptr<CGameObject> object)
{
    if (!scene.objects)
        scene.objects = std::make_unique<CObjectFactory>();
    return scene.objects->Adopt(std::move(object));
}

// A sprite of a picture file, shown at (x, y) and depth, put into the scene.
inline CObjSprite* AddSprite(CScene& scene, const char* file, float x, float y, float depth)
{
    auto sprite = std::make_unique<CObjSprite>();
    EXPECT_TRUE(sprite->Load(file)) << file;
    sprite->m_position = {x, y, depth};
    sprite->Show();
    return static_cast<CObjSprite*>(Adopt(scene, std::move(sprite)));
}

// The scene is the current scene for the life of the object.
class CurrentScene {
public:
    explicit CurrentScene(CScene* scene) { g_CurrentScene = scene; }
    ~CurrentScene() { g_CurrentScene = nullptr; }
    CurrentScene(const CurrentScene&) = delete;
    CurrentScene& operator=(const CurrentScene&) = delete;
};

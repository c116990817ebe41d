// The packed sample game with one scene built again by the scene tool from its
// source with a line changed, so that the real shell can play data the sample does
// not ship. Everything else is the sample's own (linked); the scenes archive is
// packed anew from the sample's scene files with the rebuilt one in its place.
#pragma once

#include <filesystem>
#include <string>

#include "files/packer.h"
#include "support/support.h"

namespace edited_sample {

class CEditedSample {
public:
    // The scene "folder_name" (its source sample/scenes/folder_name.scene) with the
    // first `from` in its source replaced by `to`.
    CEditedSample(const std::string& scene, const std::string& from, const std::string& to)
    {
        namespace fs = std::filesystem;
        const fs::path sample = testing_support::GameDir();
        const fs::path root = m_root.Path();
        for (const fs::directory_entry& entry : fs::directory_iterator(sample)) {
            const std::string name = entry.path().filename().string();
            if (name != "data" && name != "scenes")
                fs::create_symlink(entry.path(), root / name);
        }
        fs::create_directories(root / "data");
        for (const fs::directory_entry& entry : fs::directory_iterator(sample / "data")) {
            if (entry.path().filename() != "scenes.dat")
                fs::create_symlink(entry.path(), root / "data" / entry.path().filename());
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sample / "scenes")) {
            const fs::path to = root / "scenes" / fs::relative(entry.path(), sample / "scenes");
            if (entry.is_directory())
                fs::create_directories(to);
            else
                fs::create_symlink(entry.path(), to);
        }

        std::string source = testing_support::ReadFile(testing_support::SourceDir() + "/sample/scenes/" + scene + ".scene");
        const size_t at = source.find(from);
        if (at == std::string::npos)
            return;
        source.replace(at, from.size(), to);
        const std::string edited = m_root / (scene + ".scene");
        testing_support::WriteFile(edited, source);
        const std::string built = (root / "scenes" / scene.substr(0, scene.find('_')) / (scene + ".slm")).string();
        fs::remove(built);
        if (testing_support::RunCommand(testing_support::BinPath("scene-tool") + " build '" + edited + "' '" + built +
                                        "'") != 0)
            return;
        testing_support::ScopedGameFolder here(m_root.Path());
        m_ready = PackFolder("scenes");
    }

    const std::string& Path() const { return m_root.Path(); }
    bool IsReady() const { return m_ready; }

private:
    testing_support::TempDir m_root;
    bool m_ready = false;
};

} // namespace edited_sample

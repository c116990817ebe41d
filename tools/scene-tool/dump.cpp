// Prints a scene file in the text form, from what the game's own reader made of it:
// the scene's settings and lists, then every object with the fields of its class.
// The reader runs with an empty scratch folder as the game folder and no archive
// open, and a picture path from data cannot leave that folder, so that no picture
// loads: the dump shows the stored fields, before the popup layout (which needs the
// background's size) could move anything.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "backend/sys/loosefile.h"
#include "objects/objanim.h"
#include "objects/objbink.h"
#include "objects/objhotspot.h"
#include "objects/objitem.h"
#include "objects/objparticles.h"
#include "objects/objpath.h"
#include "objects/objsprite.h"
#include "files/datastream.h"
#include "files/filecache.h"
#include "scene/scene.h"
#include "scenetext.h"
#include "scenetool.h"

#include "common/scratchfolder.h"

namespace {

using scenetext::FormatFloat;
using scenetext::Quote;

// Copies one entry out of an archive into bytes, with a scratch folder and a file cache that live
// only for this call. The cache is declared after the folder and so is destroyed before it.
bool ReadEntry(const char* archivePath, const char* entryPath, std::string* bytes)
{
    if (!CheckEntryPath("scene-tool", entryPath))
        return false;
    CScratchFolder scratch("scene-tool");
    if (!scratch.MakeWithArchive(archivePath, ArchiveNameOf(entryPath)))
        return false;
    CFileCache cache(scratch.Path());
    // Set before OpenDataStream, which is given no cache of its own and just the entry's path.
    g_FileCache = &cache;
    CDataStream* stream = OpenDataStream(entryPath, "rb");
    if (!stream) {
        std::fprintf(stderr, "scene-tool: %s: no entry %s\n", archivePath, entryPath);
        return false;
    }
    // The bytes are copied because the stream that holds them is closed on the next line.
    bytes->assign(reinterpret_cast<const char*>(stream->bytes), static_cast<size_t>(stream->size));
    CloseDataStream(stream);
    return true;
}

bool ReadDiskFile(const char* path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scene-tool: cannot read %s\n", path);
        return false;
    }
    // Stream buffer iterators take every byte as it is; formatted reading would skip whitespace
    // and damage binary data.
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The reverse of TagFromText in build.cpp, highest byte first: 0x32444F42 gives "2DOB".
std::string TagText(uint32_t tag)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text.push_back(static_cast<char>((tag >> shift) & 0xFF));
    return text;
}

void Line(const char* indent, const char* word, const std::string& values)
{
    std::printf("%s%s %s\n", indent, word, values.c_str());
}

std::string Floats(std::initializer_list<float> values)
{
    std::string text;
    for (float v : values) {
        if (!text.empty())
            text += ' ';
        text += FormatFloat(v);
    }
    return text;
}

// Writes one line for each pair in list order, which is how the builder gathers them into a list
// again.
void Pairs(const char* indent, const char* word, const std::vector<ConditionPair>& pairs)
{
    for (const ConditionPair& pair : pairs)
        Line(indent, word, Quote(pair.condition) + " " + Quote(pair.value));
}

// An absent text gives no line, while a present but empty one is printed as an empty quoted text,
// so the two stay distinct when the dump is built again.
void Optional(const char* word, const std::optional<std::string>& text)
{
    if (text)
        Line("  ", word, Quote(*text));
}

// Leaves out a value equal to the fallback. The fallback must therefore be what the builder stores
// when the directive is missing, or a dump built again would hold another value.
void Number(const char* word, long long value, long long fallback)
{
    if (value != fallback)
        Line("  ", word, std::to_string(value));
}

// The comparison is exact on purpose: a value that differs from the fallback in its last bit is
// still printed.
void Real(const char* word, float value, float fallback)
{
    if (value != fallback)
        Line("  ", word, FormatFloat(value));
}

// The file and position lines are printed even when empty or zero; the other fields appear only
// when they differ from their defaults.
void PrintBase(const CGameObject& o)
{
    Line("  ", "file", Quote(o.m_fileName));
    Optional("name", o.m_objectName);
    Line("  ", "position", Floats({o.m_position.x, o.m_position.y, o.m_position.z}));
    // x, y and z are printed in the places where the builder's "rotation" reads yaw, pitch and
    // roll.
    if (o.m_rotation.x != 0.0f || o.m_rotation.y != 0.0f || o.m_rotation.z != 0.0f)
        Line("  ", "rotation", Floats({o.m_rotation.x, o.m_rotation.y, o.m_rotation.z}));
    const Rect& r = o.m_hitRect;
    if (r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0)
        Line("  ", "rect",
             std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                 std::to_string(r.bottom));
    const Vec3& s = o.m_scale;
    // Three equal values take the short form, and 1 is dropped as the default: 2, 2, 2 prints
    // "scale 2", while 2, 1, 2 prints all three.
    if (s.y == s.x && s.z == s.x) {
        Real("scale", s.x, 1.0f);
    } else {
        Line("  ", "scale", Floats({s.x, s.y, s.z}));
    }
    Optional("action", o.m_defaultAction);
    Pairs("  ", "description", o.m_descriptionPairs);
    Pairs("  ", "when", o.m_actionPairs);
    Optional("visible", o.m_visibilityCondition);
    Number("cursor", o.m_defaultCursor, 0);
    Pairs("  ", "cursor-when", o.m_cursorPairs);
    // Without points there must be no line at all, since the builder refuses a polygon without
    // coordinates.
    if (!o.m_polygon.empty()) {
        std::string points;
        for (const PolygonPoint& p : o.m_polygon) {
            if (!points.empty())
                points += ' ';
            points += std::to_string(p.x) + " " + std::to_string(p.y);
        }
        Line("  ", "polygon", points);
    }
    Number("locked", o.m_locked, 0);
    Number("ignore-clicks", o.m_ignoreClicks, 0);
    Optional("sound", o.m_sound);
    Number("sound-flag", o.m_soundFlag, 0);
    Number("sound-frame", o.m_soundStartFrame, 0);
    // This flag's default is 1, unlike its neighbours, so it is the value 0 that gets a line here.
    Number("reserved1", o.m_reservedFlag1, 1);
    Number("reserved2", o.m_reservedFlag2, 0);
}

void PrintSprite(const CObjSprite& o)
{
    // The directive takes both values, so a change in either one prints the pair.
    if (o.m_scrollDirection != kScrollNone || o.m_scrollSpeed != 1000.0f)
        Line("  ", "scrolling", scenetext::ScrollWord(o.m_scrollDirection) + " " + FormatFloat(o.m_scrollSpeed));
}

// Finds the class by trying casts in turn, and the first that fits prints its fields. A plain
// sprite fits none of them and adds nothing here.
void PrintClass(const CGameObject& object)
{
    if (const CObjAnim* a = dynamic_cast<const CObjAnim*>(&object)) {
        if (a->m_flags != kAnimPlayWhenClicked) {
            // Room enough: "0x", at most eight digits for 32 bits, and the closing zero make 11
            // characters.
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%X", a->m_flags);
            Line("  ", "flags", hex);
        }
        Real("fps", a->m_framesPerSecond, 10.0f);
        Real("interval", a->m_interval, 5.0f);
        Number("loops", a->m_loops, 1);
        Number("increment", a->m_framesPerIncrement, 1);
        Number("start-frame", a->m_startFrame, 0);
        Number("sound-direction", a->m_soundDirection, 0);
    } else if (const CObjBink* b = dynamic_cast<const CObjBink*>(&object)) {
        Number("loop", b->m_loop, 1);
    } else if (const CObjHotSpot* h = dynamic_cast<const CObjHotSpot*>(&object)) {
        Optional("over", h->m_mouseOverObject);
        Optional("over-sound", h->m_mouseOverSound);
        Optional("click-sound", h->m_clickSound);
    } else if (const CObjItem* i = dynamic_cast<const CObjItem*>(&object)) {
        Number("set", i->m_partOfSet, 0);
        Number("bonus", i->m_bonusRound, 0);
        Number("required", i->m_required, 0);
    } else if (const CObjPath* p = dynamic_cast<const CObjPath*>(&object)) {
        Number("path-type", p->m_pathType, 0);
    } else if (const CObjParticles* s = dynamic_cast<const CObjParticles*>(&object)) {
        // Taking the fallbacks from a fresh chunk keeps them equal to those of the builder, which
        // starts each particle system from the same type. Fields that share a directive are
        // compared together and printed together if one of them differs.
        const SystChunk d; // the defaults
        if (s->m_colour[0] != d.red || s->m_colour[1] != d.green || s->m_colour[2] != d.blue)
            Line("  ", "colour", Floats({s->m_colour[0], s->m_colour[1], s->m_colour[2]}));
        if (s->m_velocity.x != d.velocityX || s->m_velocity.y != d.velocityY || s->m_velocity.z != d.velocityZ)
            Line("  ", "velocity", Floats({s->m_velocity.x, s->m_velocity.y, s->m_velocity.z}));
        Number("density", s->m_density, d.density);
        Real("frequency", s->m_frequency, d.frequency);
        Number("intensity", s->m_intensity, d.intensity);
        Number("radius", s->m_radius, d.radius);
        if (s->m_bounceFactor != d.bounceFactor || s->m_maxBounces != d.maxBounces)
            Line("  ", "bounce", FormatFloat(s->m_bounceFactor) + " " + std::to_string(s->m_maxBounces));
        Real("size", s->m_size, d.size);
        Real("lifespan", s->m_lifespan, d.lifespan);
        Number("type", s->m_type, d.type);
        if (s->m_cycle != d.cycle || s->m_onTime != d.onTime || s->m_offTime != d.offTime)
            Line("  ", "cycle", std::to_string(s->m_cycle) + " " + Floats({s->m_onTime, s->m_offTime}));
        Number("glow", s->m_glow, d.glow);
        Number("preload", s->m_preload, d.preload);
        if (s->m_wiggleFactor != d.wiggleFactor || s->m_wiggleSpeed != d.wiggleSpeed)
            Line("  ", "wiggle", Floats({s->m_wiggleFactor, s->m_wiggleSpeed}));
        Real("gravity", s->m_gravity, d.gravity);
        if (s->m_fadeInTime != d.fadeInTime || s->m_fadeOutTime != d.fadeOutTime)
            Line("  ", "fade-times", Floats({s->m_fadeInTime, s->m_fadeOutTime}));
        if (s->m_variance[0] != 0 || s->m_variance[1] != 0 || s->m_variance[2] != 0)
            Line("  ", "variance",
                 std::to_string(s->m_variance[0]) + " " + std::to_string(s->m_variance[1]) + " " +
                     std::to_string(s->m_variance[2]));
    }
}

// Prints the settings first, then the four lists, then the objects, whatever order the chunks had
// in the file. Order within a list is kept, but lists that alternated in the file come out as one
// run each.
void PrintScene(const CScene& scene)
{
    if (!scene.identifier.empty())
        Line("", "scene", Quote(scene.identifier));
    if (!scene.screenSpec.empty())
        Line("", "screen", Quote(scene.screenSpec));
    if (!scene.previousScene.empty())
        Line("", "previous", Quote(scene.previousScene));
    // A scene shows 1 here by default, so 0 is printed; the two settings below default to 0.
    if (scene.showsBar != 1)
        Line("", "show", std::to_string(scene.showsBar));
    if (scene.dimsBelow != 0)
        Line("", "dim", std::to_string(scene.dimsBelow));
    if (scene.scrollValue != 0)
        Line("", "scroll", std::to_string(scene.scrollValue));
    const struct {
        const char* word;
        const std::vector<ScenePair>* list;
    } lists[] = {{"ambient", &scene.ambientList}, {"start", &scene.startList}, {"hint", &scene.hintList},
                 {"skip", &scene.skipList}};
    for (const auto& l : lists) {
        for (const ScenePair& pair : *l.list)
            Line("", l.word, Quote(pair.condition) + " " + Quote(pair.text));
    }
    for (const std::unique_ptr<CGameObject>& object : scene.Objects()) {
        std::printf("\nobject %s\n", TagText(object->GetTypeTag()).c_str());
        PrintBase(*object);
        // Tested apart from the class, because an object can be a sprite and also one of the
        // classes PrintClass looks for.
        if (const CObjSprite* sprite = dynamic_cast<const CObjSprite*>(object.get()))
            PrintSprite(*sprite);
        PrintClass(*object);
        std::printf("end\n");
    }
    std::printf("\ndone\n");
}

} // namespace

// A null archivePath selects the file on disk; otherwise entryPath names the entry to read and
// filePath is not used.
int DumpScene(const char* filePath, const char* archivePath, const char* entryPath)
{
    std::string bytes;
    const bool read = archivePath ? ReadEntry(archivePath, entryPath, &bytes) : ReadDiskFile(filePath, &bytes);
    if (!read)
        return 1;

    CScratchFolder scratch("scene-tool");
    if (!scratch.Make())
        return 1;
    // Has to be set before ReadSceneData runs, since reading the objects could otherwise find
    // their pictures.
    sys::SetGameFolder(scratch.Path());
    CDataStream* stream = OpenDataStreamOverCopy(bytes.data(), bytes.size());
    {
        // The inner block ends the scene's life before the stream is closed and the game folder is
        // set back.
        CScene scene;
        scene.ReadSceneData(stream, archivePath ? entryPath : filePath);
        PrintScene(scene);
    }
    CloseDataStream(stream);
    sys::SetGameFolder("");
    // printf output is buffered, so a full disk or a closed pipe may show only at this flush;
    // without it a cut dump could still return 0.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "scene-tool: cannot write to standard output\n");
        return 1;
    }
    return 0;
}

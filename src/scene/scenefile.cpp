// The scene file reader: a sequence of tagged chunks in any order, ended by DONE,
// whose settings fill the scene and whose other tags are object types handed to the
// object factory, each object then reading its own record. After reading, a
// background smaller than the screen makes the scene a popup. The pictures that the
// objects name are learned first and decoded ahead on the picture workers while the
// records are read.

#include "objects/gameobject.h"
#include "base/warning.h"
#include "objects/objectrecord.h"
#include "objects/pictureload.h"
#include "files/helpers.h"
#include "scene/scene.h"

namespace {

constexpr uint32_t kTagSCEN = FourCC("SCEN");
constexpr uint32_t kTagPUZZ = FourCC("PUZZ");
constexpr uint32_t kTagPREV = FourCC("PREV");
constexpr uint32_t kTagSHOW = FourCC("SHOW");
constexpr uint32_t kTagLOAD = FourCC("LOAD");
constexpr uint32_t kTagSCRL = FourCC("SCRL");
constexpr uint32_t kTagMUSC = FourCC("MUSC");
constexpr uint32_t kTagEVNT = FourCC("EVNT");
constexpr uint32_t kTagHINT = FourCC("HINT");
constexpr uint32_t kTagSKIP = FourCC("SKIP");
constexpr uint32_t kTagDONE = FourCC("DONE");

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int16_t kBarHeight = 62;

// A counted text of a pair list. All its bytes are read, so that the stream stays in
// step, but at most size - 1 characters are kept (the reader's buffer holds size
// bytes with the zero). A length of 0 or less is an empty text with no bytes.
bool ReadCountedText(CRecordReader& in, size_t size, std::string* text, bool* cut)
{
    std::optional<std::string> read;
    if (!in.ReadString(&read))
        return false;
    *text = read.value_or(std::string());
    if (text->size() > size - 1) {
        text->resize(size - 1);
        *cut = true;
    }
    return true;
}

// A pair list appended to its list; a count of 0 or less adds nothing.
bool ReadPairs(CRecordReader& in, size_t textSize, std::vector<ScenePair>* list, bool* cut)
{
    int16_t count = 0;
    if (!in.ReadI16(&count))
        return false;
    for (int i = 0; i < count; ++i) {
        ScenePair pair;
        if (!ReadCountedText(in, kSceneConditionSize, &pair.condition, cut) ||
            !ReadCountedText(in, textSize, &pair.text, cut))
            return false;
        list->push_back(std::move(pair));
    }
    return true;
}

// The pictures the objects of a scene file name, in file order, found by walking the
// chunks as ReadChunks does, over a view of the stream (which stays where it is),
// without making objects or telling anything.
std::vector<PictureRequest> ScanPictures(const CDataStream* stream)
{
    CDataStream view = *stream; // shares the bytes; never closed
    CRecordReader in(&view);
    std::vector<PictureRequest> pictures;
    std::string text;
    int16_t value = 0;
    std::vector<ScenePair> pairs;
    bool cut = false;
    uint32_t tag = 0;
    while (in.ReadU32(&tag) && tag != kTagDONE) {
        switch (tag) {
        case kTagSCEN: in.ReadFixedText(&text, kSceneIdentifierSize); break;
        case kTagPUZZ:
        case kTagPREV: in.ReadFixedText(&text, kScreenSpecSize); break;
        case kTagSHOW:
        case kTagLOAD:
        case kTagSCRL: in.ReadI16(&value); break;
        case kTagMUSC:
        case kTagEVNT:
        case kTagHINT:
        case kTagSKIP: ReadPairs(in, kSceneScriptSize, &pairs, &cut); break;
        default: {
            // An object loads its picture once its base fields are read, also one past
            // the limit; any other tag is skipped, four bytes at a time.
            std::string file;
            SkipObjectRecord(in, tag, &file);
            const PictureUse use = PictureUseOfType(tag);
            if (use != PictureUse::kNone && !file.empty())
                pictures.push_back({file, use == PictureUse::kFrames});
            break;
        }
        }
        pairs.clear();
        if (in.Failed())
            break;
    }
    return pictures;
}

} // namespace

void CScene::NewObjectList()
{
    objects.reset();
    objects = std::make_unique<CObjectFactory>();
}

bool CScene::ReadSceneFile(const char* path)
{
    NewObjectList();
    if (!path)
        return true;
    CDataStream* stream = OpenDataStream(path, "rb");
    if (!stream) {
        Warn(WarnArea::kScene, "scene file \"%s\" is not in the archives", path);
        return false;
    }
    ReadChunks(stream, path);
    CloseDataStream(stream);
    ApplyPopupLayout();
    return true;
}

void CScene::ReadSceneData(CDataStream* stream, const char* name)
{
    NewObjectList();
    ReadChunks(stream, name ? name : "(scene data)");
    ApplyPopupLayout();
}

void CScene::ReadChunks(CDataStream* stream, const char* name)
{
    std::unique_ptr<CPictureLoad> pictures;
    if (PictureWorkers() > 0) {
        pictures = std::make_unique<CPictureLoad>(PictureWorkers());
        for (const PictureRequest& request : ScanPictures(stream))
            pictures->Learn(request);
    }
    CRecordReader in(stream);
    int refused = 0;
    bool cut = false;
    uint32_t tag = 0;
    // Fewer than four bytes left for a tag end the file as DONE does; so does a chunk
    // cut short by the end of the data.
    while (in.ReadU32(&tag) && tag != kTagDONE) {
        switch (tag) {
        case kTagSCEN: in.ReadFixedText(&identifier, kSceneIdentifierSize); break;
        case kTagPUZZ: in.ReadFixedText(&screenSpec, kScreenSpecSize); break;
        case kTagPREV: in.ReadFixedText(&previousScene, kScreenSpecSize); break;
        case kTagSHOW: in.ReadI16(&showsBar); break;
        case kTagLOAD: in.ReadI16(&dimsBelow); break;
        case kTagSCRL: in.ReadI16(&scrollValue); break;
        case kTagMUSC: ReadPairs(in, kAmbientPathSize, &ambientList, &cut); break;
        case kTagEVNT: ReadPairs(in, kSceneScriptSize, &startList, &cut); break;
        case kTagHINT: ReadPairs(in, kSceneScriptSize, &hintList, &cut); break;
        case kTagSKIP: ReadPairs(in, kSceneScriptSize, &skipList, &cut); break;
        default:
            if (CGameObject* object = objects->CreateObject(tag)) {
                object->LoadRecord(stream); // an object whose image failed stays
            } else if (std::unique_ptr<CGameObject> throwaway = NewObjectOfType(tag)) {
                // Past the limit the record is still read, into an object that is
                // dropped, so that what follows is read as the file means it.
                throwaway->LoadRecord(stream);
                ++refused;
            }
            // Any other tag is skipped, four bytes at a time.
            break;
        }
        if (in.Failed())
            break;
    }
    if (refused > 0)
        Warn(WarnArea::kScene, "scene file \"%s\": %d objects past the limit of %zu are left out", name,
             refused, kMaxSceneObjects);
    if (cut)
        Warn(WarnArea::kScene, "scene file \"%s\": texts longer than the reader keeps are cut", name);
}

void CScene::ApplyPopupLayout()
{
    CGameObject* background = nullptr;
    for (int i = 0; CGameObject* object = FindObject("_back", i, 0); ++i) {
        if (object->m_position.z == kBackgroundDepth) {
            background = object;
            break;
        }
    }
    for (size_t i = 0; !background && i < Objects().size(); ++i) {
        if (Objects()[i]->m_position.z == kBackgroundDepth)
            background = Objects()[i].get();
    }
    if (!background)
        return;
    const int width = background->m_width;
    const int height = background->m_height;
    if (width == kScreenWidth && height == kScreenHeight)
        return;
    // A background whose image did not load has no size; centring on it would throw
    // every object half a screen away.
    if (width <= 0 || height <= 0)
        return;
    dimsBelow = 1;
    const int16_t dx = static_cast<int16_t>((kScreenWidth - width) / 2);
    const int16_t dy = static_cast<int16_t>((kScreenHeight - height) / 2);
    for (const std::unique_ptr<CGameObject>& object : Objects()) {
        object->Offset(dx, dy);
        if (showsBar)
            object->Offset(0, -kBarHeight);
    }
}

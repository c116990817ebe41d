// Fuzzes the object-record reader: the input is scene data holding sprite records
// (base fields and the SPRT chunk) one after another, read as the scene reader does
// until the data ends; each object then answers the queries the scene makes. Reading
// past each record without its object, as the scene reader's first walk does, must
// stop where the object stopped.
#include <cstdint>
#include <cstring>
#include <string>

#include "objects/objectrecord.h"
#include "objects/objsprite.h"
#include "files/datastream.h"

namespace {

// A sprite that keeps its record but loads no image (the fuzz input names files).
class CRecordOnlySprite : public CObjSprite {
public:
    bool Load(const char* path) override { return CGameObject::Load(path); }
};

void Exercise(CObjSprite& object)
{
    int16_t x = 0, y = 0;
    object.GetCenter(&x, &y);
    Rect bounds;
    object.GetPolygonBounds(&bounds);
    for (int i = -2; i < 6; ++i)
        object.HitTest(static_cast<int16_t>(x + i * 7), static_cast<int16_t>(y - i * 5), false);
    std::string action;
    object.GetAction(&action, false);
    object.GetAction(&action, true);
    object.GetCursor();
    object.HasAction();
    object.RefreshVisibility();
    object.Offset(3, -62);
    object.HitTestPixels(x, y, true, false);
    object.FadeOut(nullptr);
    for (int i = 0; i < 4; ++i)
        object.Update(0.05f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDataStream* stream = OpenDataStreamOverCopy(data, size);
    for (int i = 0; i < 16 && stream->position < stream->size; ++i) {
        const int32_t before = stream->position;
        CRecordOnlySprite object;
        object.LoadRecord(stream);
        CDataStream view = *stream;
        view.position = before;
        CRecordReader skip(&view);
        std::string file;
        SkipObjectRecord(skip, kTag2DOB, &file);
        if (view.position != stream->position || (!file.empty() && file != object.GetFileName()))
            __builtin_trap();
        Exercise(object);
        if (stream->position == before)
            break;
    }
    CloseDataStream(stream);
    return 0;
}

// Base class of every scene object: position, depth, rotation, scales, alpha and
// visibility; the texts and condition pairs of its object record; a hit rectangle
// and polygon; and the timed fade and zoom whose ends are reported to the script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/rect.h"
#include "objects/objectrecord.h"
#include "files/datastream.h"

class CEventListener;

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct PolygonPoint {
    int32_t x = 0;
    int32_t y = 0;
};

enum FadeMode : int16_t { kFadeNone = 0, kFadeOut = 1, kFadeIn = 2 };
enum ZoomMode : int16_t { kZoomNone = 0, kZoomShrink = 1, kZoomGrow = 2 };

constexpr float kFadeRate = 500.0f; // alpha units per second
constexpr float kZoomRate = 5.0f;   // scale units per second
constexpr float kDegreesToRadians = 0.017453292f;

class CGameObject {
public:
    CGameObject();
    virtual ~CGameObject();
    CGameObject(const CGameObject&) = delete;
    CGameObject& operator=(const CGameObject&) = delete;

    // Virtual operations, in the order the object classes extend them.
    virtual bool Load(const char* fileName);
    // Draws once at (x, y, z): alpha -1 keeps the object's alpha, angle 0 keeps its
    // roll; the object counts as visible for this draw and everything is restored after.
    virtual void DrawAt(float x, float y, float z, int alpha, float angleDegrees);
    virtual void Draw();
    virtual void Update(float dt);
    virtual void OnClick();
    virtual bool HitTestPixels(int x, int y, bool pixelTest, bool onlyVisible);
    // The polygon when it has points, else the hit rectangle; a PATH never answers.
    virtual bool HitTest(int16_t x, int16_t y, bool onlyVisible);
    virtual void SetDragAnchor(float x, float y);
    virtual void DragTo(float x, float y);
    virtual void Drop();
    // The base fields of the object record, then Load (file name). A record cut short
    // keeps the defaults of the fields it did not reach.
    virtual bool LoadRecord(CDataStream* stream);
    virtual void RefreshVisibility();
    virtual bool IsVisible();
    virtual void IgnoreValue(int value);
    virtual void Hide();
    virtual void Show();
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    virtual void Offset(int16_t dx, int16_t dy);
    virtual void FadeIn(CEventListener* waiter);
    virtual void FadeOut(CEventListener* waiter);

    // The command of the first action pair whose condition holds (with onlyUsing, only
    // pairs whose condition mentions "using" count and the default action does not).
    bool GetAction(std::string* destination, bool onlyUsing) const;
    int16_t GetCursor() const;
    bool HasAction() const;
    void GetCenter(int16_t* x, int16_t* y) const;
    // The bounds of the polygon, its extreme points included; (9999, 9999, 0, 0)
    // without points.
    void GetPolygonBounds(Rect* bounds) const;
    // What the commands "zoom" and "zooma" do to an object: grow from 0.001 (in) or
    // shrink from 1.0, show it, and report the end to the waiter (null: nobody).
    // A fade or zoom started without a waiter over a running one keeps that one's
    // waiter: a script waiting for the object hears the end of what replaced its own.
    void StartZoom(bool grow, CEventListener* waiter);

    const char* GetFileName() const { return m_fileName.c_str(); }
    // Null when the record gave no name.
    const char* GetObjectName() const { return m_objectName ? m_objectName->c_str() : nullptr; }
    uint32_t GetTypeTag() const { return m_typeTag; }

    // Fields, as the other parts of the scene engine read and set them.
    Vec3 m_rotation;       // yaw, pitch, roll in radians
    Vec3 m_position;       // x, y: the image's top-left corner; z: the depth
    Vec3 m_dragAnchor;
    Vec3 m_rotationCentre; // measured from the image's top-left corner
    Vec3 m_tint{1.0f, 1.0f, 1.0f};
    int16_t m_alpha = 255;
    std::string m_fileName;
    std::optional<std::string> m_objectName;
    std::optional<std::string> m_defaultAction;
    std::optional<std::string> m_visibilityCondition;
    std::vector<ConditionPair> m_descriptionPairs; // kept; nothing reads them
    std::vector<ConditionPair> m_actionPairs;
    std::vector<ConditionPair> m_cursorPairs;
    uint32_t m_typeTag = 0;
    int16_t m_width = 0;
    int16_t m_height = 0;
    uint8_t m_visible = 0;
    int16_t m_defaultCursor = 0;
    Rect m_hitRect;
    Vec3 m_scale{1.0f, 1.0f, 1.0f};
    uint8_t m_reservedFlag1 = 1;
    // The event loops to which the ends of the fade and of the zoom are reported (not
    // owned): one each, so that starting one never takes the other's report away.
    CEventListener* m_fadeWaiter = nullptr;
    CEventListener* m_zoomWaiter = nullptr;
    uint8_t m_locked = 0;
    uint8_t m_ignoreClicks = 0;
    std::optional<std::string> m_sound;
    uint8_t m_soundFlag = 0;
    int16_t m_soundStartFrame = 0;
    std::vector<PolygonPoint> m_polygon;
    int16_t m_fadeMode = kFadeNone;
    float m_fadeValue = 0.0f;
    float m_fadeRate = kFadeRate;
    int16_t m_zoomMode = kZoomNone;
    float m_zoomValue = 0.0f;
    float m_zoomRate = kZoomRate;
    uint8_t m_reservedFlag2 = 0;

protected:
    void ReportTo(CEventListener* waiter, const char* word);
    bool HasOwnSound() const;
};

// A float truncated toward zero, as the objects' conversions to pixels are; values
// beyond the int range (which no screen position reaches) saturate, NaN gives 0.
int32_t TruncateToInt(float value);
// The same held in 16 bits, as points reach the hit tests: saturated, never wrapped,
// so a mouse far outside the window cannot come back in from the other side.
int16_t TruncateToShort(float value);
int16_t ClampToShort(int32_t value);

// The polygon crossing test on its own (points in order, the last joined to the first).
bool PolygonContains(const std::vector<PolygonPoint>& points, int32_t x, int32_t y);

// The statue screen (see statue.h). A move takes half a second; a block that turns
// past either end of its row slides on past the frame, where the clip cuts it away,
// while its copy four cells over slides into the first cell, and at the end the block
// jumps to that cell.
#include "screens/puzzles/statue.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/shellstate.h"
#include "files/helpers.h"
#include "objects/gameobject.h"
#include "scene/scene.h"

namespace {

constexpr float kMoveSeconds = 0.5f;
constexpr float kDragDistance = 20.0f;     // a drag decides beyond this many pixels
constexpr float kCellWidth = 182.0f;
constexpr float kCellHeight = 112.0f;
constexpr float kFirstCellX = 58.0f;       // from the origin picture's corner
constexpr float kFirstCellY = 171.0f;
constexpr float kRowWidth = kCellWidth * kStatueColumns;   // the copies' shifts
constexpr float kBoardHeight = kCellHeight * kStatueRows;
constexpr const char* kSlideSound = "sounds\\stone_slide.ogg";

} // namespace

CPuzzleStatue::CPuzzleStatue() : m_rules(GameRandom) {}

float CPuzzleStatue::PlaceX(int column) const
{
    return static_cast<float>(TruncateToInt(kFirstCellX + kCellWidth * column + m_origin->m_position.x));
}

float CPuzzleStatue::PlaceY(int row) const
{
    return static_cast<float>(TruncateToInt(kFirstCellY + kCellHeight * row + m_origin->m_position.y));
}

void CPuzzleStatue::Open(const char* screenName, CScene* owner)
{
    CPuzzle::Open(screenName, owner);
    CPieceFinder find(*this);
    for (int i = 0; i < kStatueRows; ++i) {
        for (int j = 0; j < kStatueRows; ++j) {
            char text[32];
            std::snprintf(text, sizeof text, "statue_col%d_%d", i + 1, j + 1);
            m_blocks[kStatueRows * i + j] = find.ByFile(text);
        }
    }
    m_origin = find.ByFile("border800");
    m_board = find.ByFile("puz_statue_back");
    m_ready = find.AllFound();
    m_held = -1;
    m_state = kIdle;
    if (!m_ready)
        return;
    if (!TakeSavedGame(m_rules, *this)) {
        m_rules.NewGame();
        StoreSavedBlock(*this, m_rules.SaveBlock());
    }
    PutInCells();
}

void CPuzzleStatue::PutInCells()
{
    for (int column = 0; column < kStatueColumns; ++column) {
        for (int row = 0; row < kStatueRows; ++row) {
            const int block = m_rules.BlockAt(column, row);
            if (block < 0)
                continue;
            m_blocks[block]->m_position.x = PlaceX(column);
            m_blocks[block]->m_position.y = PlaceY(row);
        }
    }
}

void CPuzzleStatue::StartMoves(const std::vector<StatueMove>& moves)
{
    for (const StatueMove& move : moves) {
        if (move.block < 0 || move.block >= kStatueBlocks)
            continue;
        m_moves[move.block] = {move.fromColumn, move.fromRow, move.byColumns, move.byRows, kMoveSeconds};
    }
}

void CPuzzleStatue::LetGo()
{
    if (m_held >= 0)
        m_blocks[m_held]->m_visible = 1;
    m_held = -1;
    m_armed = false;
}

void CPuzzleStatue::JudgeDrag(float x, float y)
{
    if (m_held < 0 || !m_armed)
        return;
    std::vector<StatueMove> moves;
    int column = 0, row = 0;
    m_rules.FindBlock(m_held, &column, &row);
    if (x > m_pressX + kDragDistance || x < m_pressX - kDragDistance) {
        moves = m_rules.TurnRow(row, x > m_pressX ? 1 : -1);
    } else if (y > m_pressY + kDragDistance || y < m_pressY - kDragDistance) {
        StatueMove move;
        if (m_rules.SlideBlock(m_held, y > m_pressY ? 1 : -1, &move))
            moves.push_back(move); // a blocked slide moves nothing, yet passes through the move
    } else {
        return;
    }
    StartMoves(moves);
    LetGo();
    m_state = kMoving;
    PlayPuzzleSound(kSlideSound);
}

void CPuzzleStatue::StepMoves(float dt)
{
    bool anyMoving = false;
    for (int block = 0; block < kStatueBlocks; ++block) {
        BlockMotion& move = m_moves[block];
        if (move.timer <= 0.0f)
            continue;
        anyMoving = true;
        // This screen lowers the timer before it places the block.
        move.timer -= dt;
        CGameObject& sprite = *m_blocks[block];
        const float gx = PlaceX(move.column), gy = PlaceY(move.row);
        if (move.byRows != 0)
            sprite.m_position.y = Remap(0.0f, move.timer, kMoveSeconds, gy + kCellHeight * move.byRows, gy);
        if (move.byColumns != 0)
            sprite.m_position.x = Remap(0.0f, move.timer, kMoveSeconds, gx + kCellWidth * move.byColumns, gx);
        if (move.timer <= 0.0f) {
            const int column = WrapBelow(move.column + move.byColumns, kStatueColumns);
            const int row = WrapBelow(move.row + move.byRows, kStatueRows);
            sprite.m_position.x = PlaceX(column);
            sprite.m_position.y = PlaceY(row);
            move = BlockMotion();
        }
    }
    if (anyMoving)
        return;
    // One frame after the last block came to rest.
    StoreSavedBlock(*this, m_rules.SaveBlock());
    m_state = kIdle;
    StopPuzzleSound(kSlideSound);
}

void CPuzzleStatue::Update(float dt)
{
    CPuzzle::Update(dt);
    if (!m_ready)
        return;
    // A press whose cursor has left the window ends there, as a release would end a
    // drag: the block is let go instead of moving when the cursor comes back elsewhere.
    if (m_held >= 0 && IsCursorOutside)
        LetGo();
    switch (m_state) {
    case kIdle:
        if (m_rules.IsSolved()) {
            PostNameEvent();
            m_state = kSolved;
        }
        JudgeDrag(MouseX, MouseY); // also in the frame that found the solve
        break;
    case kMoving:
        StepMoves(dt);
        break;
    default:
        break;
    }
}

void CPuzzleStatue::OnMouseDown(int16_t x, int16_t y)
{
    CPuzzle::OnMouseDown(x, y);
    if (!m_ready || m_held >= 0 || m_state != kIdle)
        return;
    for (int block = 0; block < kStatueBlocks; ++block) {
        CGameObject& sprite = *m_blocks[block];
        if (!BoxContains(sprite, x, y))
            continue;
        // Held: the screen draws the block at its own place until the drag decides.
        m_held = block;
        const float offsetX = sprite.m_position.x - x;
        const float offsetY = sprite.m_position.y - y;
        sprite.m_visible = 0;
        m_armed = true;
        m_drawX = MouseX + offsetX;
        m_drawY = MouseY + offsetY;
        m_pressX = x;
        m_pressY = y;
        return;
    }
}

void CPuzzleStatue::OnMouseUp(int16_t x, int16_t y)
{
    CPuzzle::OnMouseUp(x, y);
    if (!m_ready || m_held < 0)
        return;
    // A drag is decided while the button is down: a block released before the mouse has
    // gone 20 pixels is let go, so that the way to an arrow later moves nothing.
    if (m_state == kIdle)
        JudgeDrag(x, y);
    LetGo();
}

void CPuzzleStatue::OnAction(const char* word, const char* argument)
{
    CPuzzle::OnAction(word, argument);
    if (!m_ready || !word || m_state == kMoving || m_held >= 0)
        return;
    // "moverow1" ignores letter case; "moverow2" and "moverow3" are compared exactly.
    int row = -1;
    if (EqualsNoCase(word, "moverow1"))
        row = 0;
    else if (std::strcmp(word, "moverow2") == 0)
        row = 1;
    else if (std::strcmp(word, "moverow3") == 0)
        row = 2;
    else
        return;
    const char* way = argument ? argument : "";
    if (EqualsNoCase(way, "left"))
        StartMoves(m_rules.TurnRow(row, -1));
    else if (EqualsNoCase(way, "right"))
        StartMoves(m_rules.TurnRow(row, 1));
    m_state = kMoving; // also with another argument: the next frame ends the move
}

void CPuzzleStatue::DrawOver()
{
}

void CPuzzleStatue::DrawAtOverlayDepth()
{
    CPuzzle::DrawAtOverlayDepth();
    if (!m_ready)
        return;
    if (m_state == kMoving) {
        for (CGameObject* block : m_blocks) {
            const Vec3 at = block->m_position;
            block->DrawAt(at.x + kRowWidth, at.y, at.z, -1, 0.0f);
            block->DrawAt(at.x - kRowWidth, at.y, at.z, -1, 0.0f);
            block->DrawAt(at.x, at.y + kBoardHeight, at.z, -1, 0.0f);
            block->DrawAt(at.x, at.y - kBoardHeight, at.z, -1, 0.0f);
        }
    }
    if (m_held >= 0)
        m_blocks[m_held]->DrawAt(m_drawX, m_drawY, 0.0f, -1, 0.0f);
}

void CPuzzleStatue::DrawUnder()
{
    CPuzzle::DrawUnder();
    if (m_ready)
        ClipTo(PixelX(*m_board), PixelY(*m_board), m_board->m_width, m_board->m_height);
}

// The sliding lock's moves and its saved block.
#include "screens/puzzles/lockrules.h"

namespace {

// Treats the four pieces as one group whose position is m_first, the slot of piece 0, at most 9 -
// 4 = 5. A shift left stops with the first unturned piece in the gate, which brings the piece
// after it to slot 5, where Turn can reach it. Shifting right and turning again in this way is how
// later pieces get turned.
constexpr int kFirstMax = kLockSlots - kLockPieces;
constexpr BlockField kFirstField{0, 1, kFirstMax};
constexpr BlockField kTurnedField{1, kLockPieces, 1};
constexpr BlockField kLayout[] = {kFirstField, kTurnedField};

} // namespace

void CLockRules::NewGame()
{
    m_first = kFirstMax;
    m_turned.fill(false);
}

int CLockRules::PieceInSlot(int slot) const
{
    // With the group at 3, slot 5 holds piece 2.
    const int piece = slot - m_first;
    return slot >= 0 && slot < kLockSlots && piece >= 0 && piece < kLockPieces ? piece : -1;
}

LockShift CLockRules::ShiftLeft()
{
    LockShift shift;
    const int atGate = PieceInSlot(kLockGateSlot);
    if (m_first == 0 || (atGate >= 0 && !m_turned[atGate]))
        return shift;
    // The first unturned piece stops at the gate; with every piece turned the group
    // goes to the left end.
    int distance = m_first;
    for (int piece = 0; piece < kLockPieces; ++piece) {
        if (!m_turned[piece]) {
            // With the group at 5 and only piece 0 turned, piece 1 is in slot 6: the distance is 2
            // and the group stops at 3.
            distance = SlotOf(piece) - kLockGateSlot;
            break;
        }
    }
    if (distance <= 0)
        return shift;
    m_first -= distance;
    shift.accepted = true;
    shift.slots = -distance;
    // An unturned piece i stops the group at slot 4 - i, never below 1, so this is true only with
    // all four turned.
    shift.opens = IsOpen();
    return shift;
}

LockShift CLockRules::ShiftRight()
{
    LockShift shift;
    if (m_first == kFirstMax)
        return shift;
    shift.accepted = true;
    // Measured before m_first changes. The gate needs no test, as pieces left of it are already
    // turned.
    shift.slots = kFirstMax - m_first;
    m_first = kFirstMax;
    return shift;
}

int CLockRules::Turn()
{
    const int piece = PieceInSlot(kLockTurnSlot);
    const int atGate = PieceInSlot(kLockGateSlot);
    // A turned piece in the gate locks slot 5; an empty gate or an unturned piece there does not.
    if (piece < 0 || (atGate >= 0 && m_turned[atGate]))
        return -1;
    m_turned[piece] = !m_turned[piece];
    return piece;
}

PuzzleBlock CLockRules::SaveBlock() const
{
    PuzzleBlock block{};
    block[kFirstField.At(0)] = static_cast<uint8_t>(m_first);
    PutField(block, kTurnedField, m_turned);
    return block;
}

BlockRead CLockRules::Load(const PuzzleBlock& block)
{
    const BlockRead read = ReadLayout(block, kLayout);
    if (read != BlockRead::Loaded)
        return read;
    const int first = block[kFirstField.At(0)];
    // Checked on the block before any member changes, so a refusal keeps the current state. With
    // first at 3, piece 0 must be turned.
    for (int piece = 0; piece < kLockPieces; ++piece) {
        if (first + piece < kLockGateSlot && block[kTurnedField.At(piece)] == 0)
            return BlockRead::Refused;
    }
    m_first = first;
    GetField(block, kTurnedField, m_turned);
    return read;
}

#pragma once
// The undo history of one editable format: 32 slots of snapshots (image, mask, floating pair,
// selection rectangle, palette) with a top and a current position, so that undo and redo work per
// format; at most 30 steps can be undone.
//
// Invariants: 0 <= m_nUndoCurrent <= m_nUndoTop <= 31. Slots below the top hold snapshots, oldest
// first; slot top is empty after an edit and holds the state from before a run of undos while
// that run lasts; slots above the top are empty.
//
// Memory: all histories of the program share one budget. When a push takes the total beyond it,
// the oldest snapshots of the program (by the time they were taken) are dropped until it fits
// again; the history that pushed keeps at least its newest step, and a history is never made to
// lose the state its current position stands on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "platform/core/Rect.h"

// One snapshot; a null floating bitmap means there was no floating pair.
struct CUndoSnapshot {
    DeviceBitmap image;
    DeviceBitmap mask;
    DeviceBitmap floatImage;
    DeviceBitmap floatMask;
    Rect selection{-1, -1, -1, -1};  // inclusive edges, all -1 for none
    Palette palette;
    uint64_t serial = 0;  // order in which snapshots were taken, program-wide
    uint64_t group = 0;   // the serial of the first snapshot of the command that took it


    size_t Bytes() const;
};

// Another kind of history that shares the budget (the image views keep whole images): it
// reports the bytes it holds and gives up its oldest copy when the budget asks.
class CUndoBudgetMember {
public:
    CUndoBudgetMember();
    virtual ~CUndoBudgetMember();
    CUndoBudgetMember(const CUndoBudgetMember&) = delete;
    CUndoBudgetMember& operator=(const CUndoBudgetMember&) = delete;

    // The serial of the oldest copy it may give up now (UINT64_MAX: none); the member that has
    // just pushed keeps its newest step.
    virtual uint64_t OldestDroppableSerial(bool pusher) const = 0;
    // Frees that copy and reports its bytes with ReleaseBytes.
    virtual void DropOldestCopy() = 0;

protected:
    // The serial of a copy taken now, and the bytes it holds or no longer holds.
    static uint64_t NextSerial();
    void HoldBytes(size_t bytes);
    void ReleaseBytes(size_t bytes);
    // After a push: the oldest copies of the program go until the total fits the budget.
    void ApplyBudget();

private:
    size_t m_heldBytes = 0;
};

// While one lives, the snapshots pushed are of one command: a step made on several formats at
// once, which undo takes back on all of them together.
class CUndoGroup {
public:
    CUndoGroup();
    ~CUndoGroup();
    CUndoGroup(const CUndoGroup&) = delete;
    CUndoGroup& operator=(const CUndoGroup&) = delete;

private:
    bool m_bOwner = false;
};

class CUndoHistory {
public:
    static constexpr int kSlots = 32;
    static constexpr int kLastSlot = kSlots - 1;
    // The default budget of all histories together.
    static constexpr size_t kDefaultBudgetBytes = size_t{256} << 20;

    CUndoHistory();
    ~CUndoHistory();
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // Stores the snapshot as the format's PushUndo does: discards what could have been redone,
    // makes room when the history is full, fills slot top, and unless `keep` moves top and
    // current up by one. Then applies the budget.
    void Push(CUndoSnapshot snapshot, bool keep);

    // The snapshot of a slot; null for an empty slot or an index outside 0..31.
    const CUndoSnapshot* Slot(int index) const;

    // Frees every slot; top and current become 0.
    void Clear();

    bool CanUndo() const { return m_nUndoCurrent > 0; }
    bool CanRedo() const { return m_nUndoCurrent < m_nUndoTop; }
    // The snapshot taken when the step an undo (redo) takes was made; null when there is none.
    const CUndoSnapshot* NextStep(bool redo) const {
        return (redo ? CanRedo() : CanUndo()) ? Slot(redo ? m_nUndoCurrent : m_nUndoCurrent - 1) : nullptr;
    }
    // Bytes held by this history's snapshots.
    size_t BytesHeld() const { return m_bytes; }

    // The shared budget and the bytes all histories hold.
    static void SetBudgetBytes(size_t bytes);
    static size_t GetBudgetBytes();
    static size_t TotalBytesHeld();

    int m_nUndoTop = 0;
    int m_nUndoCurrent = 0;

private:
    using Slots = std::array<std::optional<CUndoSnapshot>, kSlots>;
    void FreeSlot(int index);
    // A history is in the program's list (for the budget) while it has slots: a format never
    // edited costs no slots, and leaving the list costs the same whatever its length.
    void Enlist();
    void Delist();
    // Frees slot 0 and moves every slot down by one; top and current decrease by 1.
    void DropOldest();
    static void ApplyBudget(CUndoHistory* pusher);
    friend void ApplySharedUndoBudget(CUndoHistory* pusher, CUndoBudgetMember* memberPusher);

    std::unique_ptr<Slots> m_slots;  // made at the first push, freed by Clear
    size_t m_bytes = 0;
    size_t m_nListed = SIZE_MAX;     // its place in the program's list of histories
};

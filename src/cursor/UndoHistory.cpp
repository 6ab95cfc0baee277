/*
 * Keeps a bounded stack of snapshots per history and makes all stacks, together with the
 * registered budget members, share one byte limit. A push stores its snapshot, adds its size to
 * the history's own count and to g_total, then runs the budget loop, which drops the oldest
 * droppable copy until the total fits or nothing more may go. One serial counter numbers snapshots
 * and members' copies alike, so their ages can be compared. These globals have no lock, so calls
 * must come from one thread.
 */
#include "cursor/UndoHistory.h"

#include <algorithm>
#include <utility>
#include <vector>

void ApplySharedUndoBudget(CUndoHistory* pusher, CUndoBudgetMember* memberPusher);

namespace {

// Every history of the program, for the shared budget. Histories live on the interface thread.
std::vector<CUndoHistory*>& Histories() {
    static std::vector<CUndoHistory*> list;
    return list;
}

std::vector<CUndoBudgetMember*>& BudgetMembers() {
    static std::vector<CUndoBudgetMember*> list;
    return list;
}

size_t g_budget = CUndoHistory::kDefaultBudgetBytes;
size_t g_total = 0;
// Starts at 1 because a g_group of 0 means that no group is open.
uint64_t g_nextSerial = 1;
uint64_t g_group = 0;  // the group of the pushes while a CUndoGroup lives

}  // namespace

// Measured once when a snapshot is stored and again when it is freed, so its size must not change
// in the slot or the totals drift.
size_t CUndoSnapshot::Bytes() const {
    return sizeof(CUndoSnapshot) + image.ByteCount() + mask.ByteCount() + floatImage.ByteCount() +
           floatMask.ByteCount() + palette.entries.size() * sizeof(PALETTEENTRY);
}

CUndoHistory::CUndoHistory() = default;

CUndoHistory::~CUndoHistory() { Clear(); }

void CUndoHistory::Enlist() {
    if (m_nListed != SIZE_MAX) return;
    m_nListed = Histories().size();
    Histories().push_back(this);
}

void CUndoHistory::Delist() {
    if (m_nListed == SIZE_MAX) return;
    auto& list = Histories();
    // The last history takes this one's place.
    list[m_nListed] = list.back();
    // When this history is itself the last entry, this writes its own index back, so SIZE_MAX must
    // be set afterwards.
    list[m_nListed]->m_nListed = m_nListed;
    list.pop_back();
    m_nListed = SIZE_MAX;
}

void CUndoHistory::SetBudgetBytes(size_t bytes) { g_budget = bytes; }
size_t CUndoHistory::GetBudgetBytes() { return g_budget; }
size_t CUndoHistory::TotalBytesHeld() { return g_total; }

void CUndoHistory::FreeSlot(int index) {
    if (!m_slots || index < 0 || index > kLastSlot) return;
    auto& slot = (*m_slots)[static_cast<size_t>(index)];
    if (!slot) return;
    const size_t bytes = slot->Bytes();
    m_bytes -= bytes;
    g_total -= bytes;
    slot.reset();
}

void CUndoHistory::DropOldest() {
    FreeSlot(0);
    if (m_slots) {
        Slots& slots = *m_slots;
        for (int i = 0; i < kLastSlot; ++i) slots[static_cast<size_t>(i)] = std::move(slots[static_cast<size_t>(i) + 1]);
        // A moved-from optional still counts as filled. Plain reset, not FreeSlot, because the
        // bytes moved down with the snapshot and are still held.
        slots[kLastSlot].reset();
    }
    m_nUndoTop = std::max(0, m_nUndoTop - 1);
    m_nUndoCurrent = std::max(0, m_nUndoCurrent - 1);
}

CUndoGroup::CUndoGroup() {
    if (g_group) return;
    // Takes the next serial without using it up: at 7, two pushes get serials 7 and 8, both with
    // group 7. A nested group leaves this value alone.
    g_group = g_nextSerial;
    m_bOwner = true;
}

CUndoGroup::~CUndoGroup() {
    if (m_bOwner) g_group = 0;
}

void CUndoHistory::Push(CUndoSnapshot snapshot, bool keep) {
    if (m_nUndoCurrent == m_nUndoTop) {
        FreeSlot(m_nUndoTop);
    } else {
        // After undos the redo part goes: with top 5 and current 3, slots 3 to 5 are freed and the
        // new snapshot lands in slot 3.
        for (int i = m_nUndoCurrent; i <= m_nUndoTop; ++i) FreeSlot(i);
        m_nUndoTop = m_nUndoCurrent;
    }
    if (m_nUndoTop == kLastSlot) DropOldest();

    snapshot.serial = g_nextSerial++;
    snapshot.group = g_group ? g_group : snapshot.serial;
    // Measured before the move below empties the snapshot.
    const size_t bytes = snapshot.Bytes();
    if (!m_slots) m_slots = std::make_unique<Slots>();
    Enlist();
    (*m_slots)[static_cast<size_t>(m_nUndoTop)] = std::move(snapshot);
    m_bytes += bytes;
    g_total += bytes;
    FreeSlot(m_nUndoTop + 1);
    if (!keep) {
        ++m_nUndoTop;
        ++m_nUndoCurrent;
    }
    ApplyBudget(this);
}

void CUndoHistory::ApplyBudget(CUndoHistory* pusher) { ApplySharedUndoBudget(pusher, nullptr); }

void ApplySharedUndoBudget(CUndoHistory* pusher, CUndoBudgetMember* memberPusher) {
    while (g_total > g_budget) {
        // The oldest snapshot of all those that may go. A history keeps the slot its current
        // position stands on; the one that pushed also keeps the step it has just made possible.
        CUndoHistory* victim = nullptr;
        CUndoBudgetMember* memberVictim = nullptr;
        uint64_t oldest = UINT64_MAX;
        for (CUndoHistory* h : Histories()) {
            // At current 1, the pusher keeps slot 0, its one undo step, while another history may
            // lose it and then stands at 0.
            const int minCurrent = h == pusher ? 2 : 1;
            const CUndoSnapshot* first = h->Slot(0);
            if (h->m_nUndoCurrent < minCurrent || !first) continue;
            // Slots fill in serial order, so slot 0 stands for the whole history.
            if (first->serial < oldest) {
                oldest = first->serial;
                victim = h;
            }
        }
        for (CUndoBudgetMember* m : BudgetMembers()) {
            const uint64_t serial = m->OldestDroppableSerial(m == memberPusher);
            if (serial < oldest) {
                oldest = serial;
                memberVictim = m;
                victim = nullptr;
            }
        }
        // The member must lower g_total through ReleaseBytes, as the loop's condition depends on
        // it.
        if (memberVictim) memberVictim->DropOldestCopy();
        else if (victim) victim->DropOldest();
        else return;
    }
}

CUndoBudgetMember::CUndoBudgetMember() { BudgetMembers().push_back(this); }

CUndoBudgetMember::~CUndoBudgetMember() {
    // Takes off whatever the derived class has not released itself.
    g_total -= m_heldBytes;
    auto& list = BudgetMembers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

uint64_t CUndoBudgetMember::NextSerial() { return g_nextSerial++; }

void CUndoBudgetMember::HoldBytes(size_t bytes) {
    m_heldBytes += bytes;
    g_total += bytes;
}

void CUndoBudgetMember::ReleaseBytes(size_t bytes) {
    // Clamped so the unsigned counters cannot wrap: releasing 150 while holding 100 takes off 100.
    bytes = std::min(bytes, m_heldBytes);
    m_heldBytes -= bytes;
    g_total -= bytes;
}

void CUndoBudgetMember::ApplyBudget() { ApplySharedUndoBudget(nullptr, this); }

const CUndoSnapshot* CUndoHistory::Slot(int index) const {
    if (!m_slots || index < 0 || index > kLastSlot) return nullptr;
    const auto& slot = (*m_slots)[static_cast<size_t>(index)];
    return slot ? &*slot : nullptr;
}

void CUndoHistory::Clear() {
    // Slots are freed one by one before the array goes, since destroying it directly would leave
    // their bytes in g_total.
    for (int i = 0; i < kSlots; ++i) FreeSlot(i);
    m_slots.reset();
    Delist();
    m_nUndoTop = 0;
    m_nUndoCurrent = 0;
}

// Undo history of editable formats: positions through edits, undos and redos, a full history,
// what a snapshot restores, the preview backups and the shared memory budget.

#include <gtest/gtest.h>

#include "cursor/CursorObject.h"
#include "cursor/FormatFixtures.h"

using namespace fmtfix;

namespace {

// State n of a format: pixel (0, 0) holds colour n.
void SetState(CCursorObject& f, int n) { Put(f, 0, 0, uint32_t(n)); }
int State(const CCursorObject& f) { return static_cast<int>(Code(f, 0, 0)); }

// One edit as the editor makes it: push, then change.
void Edit(CCursorObject& f, int next) {
    f.PushUndo(false);
    SetState(f, next);
}

struct BudgetGuard {
    ~BudgetGuard() { CUndoHistory::SetBudgetBytes(CUndoHistory::kDefaultBudgetBytes); }
};

}  // namespace

TEST(UndoHistory, PositionsThroughEditsUndosAndRedos) {
    CCursorObject f(24, 4, 4, 0, false);
    SetState(f, 0);
    for (int i = 1; i <= 5; ++i) Edit(f, i);
    EXPECT_EQ(f.m_undo.m_nUndoTop, 5);
    EXPECT_EQ(f.m_undo.m_nUndoCurrent, 5);
    f.Undo();
    f.Undo();
    EXPECT_EQ(State(f), 3);
    EXPECT_EQ(f.m_undo.m_nUndoCurrent, 3);
    EXPECT_EQ(f.m_undo.m_nUndoTop, 5);
    // Slot 5 holds s5 for redoing.
    ASSERT_NE(f.m_undo.Slot(5), nullptr);
    EXPECT_EQ(static_cast<int>(Code(f.m_undo.Slot(5)->image, f.m_undo.Slot(5)->mask, 0, 0)), 5);
    // A new edit discards what could have been redone.
    Edit(f, 9);
    EXPECT_EQ(f.m_undo.m_nUndoTop, 4);
    EXPECT_EQ(f.m_undo.m_nUndoCurrent, 4);
    EXPECT_FALSE(f.CanRedo());
    f.Undo();
    EXPECT_EQ(State(f), 3);
    f.Redo();
    EXPECT_EQ(State(f), 9);
    EXPECT_FALSE(f.CanRedo());
    // Undo and redo out of range do nothing.
    f.Redo();
    EXPECT_EQ(State(f), 9);
    f.ClearUndoHistory();
    EXPECT_FALSE(f.CanUndo());
    f.Undo();
    EXPECT_EQ(State(f), 9);
}

TEST(UndoHistory, FullHistoryKeepsThirtySteps) {
    CCursorObject thirty(24, 2, 2, 0, false);
    SetState(thirty, 0);
    for (int i = 1; i <= 30; ++i) Edit(thirty, i);
    for (int i = 0; i < 30; ++i) thirty.Undo();
    EXPECT_EQ(State(thirty), 0);
    EXPECT_FALSE(thirty.CanUndo());

    CCursorObject f(24, 2, 2, 0, false);
    SetState(f, 0);
    for (int i = 1; i <= 40; ++i) Edit(f, i);
    EXPECT_EQ(f.m_undo.m_nUndoTop, 31);
    EXPECT_EQ(f.m_undo.m_nUndoCurrent, 31);
    EXPECT_EQ(static_cast<int>(Code(f.m_undo.Slot(0)->image, f.m_undo.Slot(0)->mask, 0, 0)), 9);
    EXPECT_EQ(static_cast<int>(Code(f.m_undo.Slot(30)->image, f.m_undo.Slot(30)->mask, 0, 0)), 39);
    int undos = 0;
    while (f.CanUndo()) {
        f.Undo();
        ++undos;
    }
    EXPECT_EQ(undos, 30);
    EXPECT_EQ(State(f), 10);
    int redos = 0;
    while (f.CanRedo()) {
        f.Redo();
        ++redos;
    }
    EXPECT_EQ(redos, 30);
    EXPECT_EQ(State(f), 40);
}

TEST(UndoHistory, SnapshotsRestoreSelectionFloatingPairAndPalette) {
    CCursorObject f(8, 8, 8, 0, false);
    const Palette before = f.m_palette.Get();
    f.PushUndo(false);  // no selection
    f.m_rcSelection = Rect(1, 1, 2, 2);
    f.m_bSelectionActive = true;
    f.m_pFloatImage = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 32));
    f.m_pFloatMask = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 1));
    f.PushUndo(false);  // floating at (1, 1)
    f.m_rcSelection = Rect(5, 5, 6, 6);  // the pair moved
    Palette changed = before;
    changed.entries[3] = {1, 2, 3, 0};
    f.m_palette.Attach(changed);

    f.Undo();
    EXPECT_EQ(f.m_rcSelection, Rect(1, 1, 2, 2));
    EXPECT_TRUE(f.m_bSelectionActive);
    EXPECT_TRUE(f.HasFloatingSelection());
    EXPECT_EQ(f.m_palette.Get(), before);
    f.Undo();
    EXPECT_FALSE(f.HasSelection());
    EXPECT_FALSE(f.m_bSelectionActive);
    EXPECT_FALSE(f.m_pFloatImage);
    f.Redo();
    f.Redo();
    EXPECT_EQ(f.m_rcSelection, Rect(5, 5, 6, 6));
    EXPECT_EQ(f.m_palette.Get(), changed);
}

TEST(UndoHistory, PreviewBackupsLeaveNoTrace) {
    CCursorObject f(32, 4, 4, 0, true);
    Put(f, 1, 1, 0xFF112233u);
    f.m_rcSelection = Rect(0, 0, 1, 1);
    f.m_bSelectionActive = true;
    f.m_pFloatImage = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 32));
    f.m_pFloatMask = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 32));
    const DeviceBitmap image = f.m_bmpImage, mask = f.m_bmpMask, floatImage = *f.m_pFloatImage;

    f.SavePreviewState();
    for (int preview = 0; preview < 3; ++preview) {
        f.RestorePreviewState(false);
        f.m_bmpImage.FillRaw(f.m_bmpImage.Bounds(), 0x123456 + preview);
        f.m_pFloatImage->FillRaw(f.m_pFloatImage->Bounds(), 0x654321);
    }
    f.RestorePreviewState(true);  // Cancel
    EXPECT_EQ(f.m_bmpImage, image);
    EXPECT_EQ(f.m_bmpMask, mask);
    EXPECT_EQ(*f.m_pFloatImage, floatImage);
    EXPECT_FALSE(f.HasPreviewState());
    EXPECT_FALSE(f.CanUndo());
    // Restoring without backups does nothing.
    f.m_bmpImage.FillRaw(f.m_bmpImage.Bounds(), 7);
    f.RestorePreviewState(true);
    EXPECT_EQ(f.m_bmpImage.GetRaw(0, 0), 7u);
}

TEST(UndoHistory, SharedBudgetDropsTheOldestSnapshotsFirst) {
    BudgetGuard guard;
    CCursorObject a(32, 64, 64, 0, true), b(32, 64, 64, 0, true);
    SetState(a, 0);
    SetState(b, 0);
    for (int i = 1; i <= 3; ++i) Edit(a, i);
    for (int i = 1; i <= 3; ++i) Edit(b, i);
    const size_t snapshot = a.m_undo.BytesHeld() / 3;
    const size_t others = CUndoHistory::TotalBytesHeld() - a.m_undo.BytesHeld() - b.m_undo.BytesHeld();

    // Room for five: a's two oldest go, as they were taken first.
    CUndoHistory::SetBudgetBytes(others + 5 * snapshot + snapshot / 2);
    Edit(b, 4);
    EXPECT_EQ(a.m_undo.m_nUndoTop, 1);
    EXPECT_EQ(b.m_undo.m_nUndoTop, 4);
    EXPECT_LE(CUndoHistory::TotalBytesHeld(), CUndoHistory::GetBudgetBytes());
    a.Undo();  // its snapshot of the present state pushes out b's oldest
    EXPECT_EQ(State(a), 2);
    EXPECT_FALSE(a.CanUndo());
    EXPECT_EQ(b.m_undo.m_nUndoTop, 3);

    // Far too small: the history that pushes keeps its newest step, and a history keeps the
    // state its position stands on.
    CUndoHistory::SetBudgetBytes(1);
    Edit(b, 5);
    EXPECT_EQ(b.m_undo.m_nUndoTop, 1);
    b.Undo();
    EXPECT_EQ(State(b), 4);
    b.Redo();
    EXPECT_EQ(State(b), 5);
    EXPECT_EQ(a.m_undo.m_nUndoCurrent, 0);
    a.Redo();
    EXPECT_EQ(State(a), 3);
}

// Histories leave the program's list in any order (the close of a document of many frames): the
// shared budget then still sees exactly the histories that live, dropping the oldest snapshot of
// those and never touching one that has gone.
TEST(UndoHistory, HistoriesLeaveInAnyOrderAndTheBudgetSeesTheRest) {
    BudgetGuard guard;
    std::vector<std::unique_ptr<CCursorObject>> formats;
    for (int i = 0; i < 6; ++i) {
        formats.push_back(std::make_unique<CCursorObject>(32, 16, 16, 0, true));
        SetState(*formats.back(), 0);
    }
    // Edited in turn, so that the first edit of formats[i] is older than that of formats[i + 1].
    for (int round = 1; round <= 2; ++round)
        for (auto& f : formats) Edit(*f, round);
    const size_t held = CUndoHistory::TotalBytesHeld();
    // The first, the last, one in the middle, and a format never edited.
    formats[0].reset();
    formats[5].reset();
    formats[2].reset();
    CCursorObject untouched(32, 16, 16, 0, true);
    EXPECT_LT(CUndoHistory::TotalBytesHeld(), held);

    // Room for half a snapshot more: the oldest snapshot of the living ones (formats[1]'s first)
    // goes.
    const size_t snapshot = formats[1]->m_undo.BytesHeld() / 2;
    CUndoHistory::SetBudgetBytes(CUndoHistory::TotalBytesHeld() + snapshot / 2);
    Edit(*formats[4], 3);
    EXPECT_EQ(formats[1]->m_undo.m_nUndoTop, 1);
    EXPECT_EQ(formats[3]->m_undo.m_nUndoTop, 2);
    EXPECT_EQ(formats[4]->m_undo.m_nUndoTop, 3);
    formats[1]->Undo();
    EXPECT_EQ(State(*formats[1]), 1);
    formats.clear();
    EXPECT_FALSE(untouched.CanUndo());
}

#pragma once
// The table of every question that guards a write over a name (or a folder over a folder), each
// reached as the user reaches it while another program changes what is at the name. Each row names
// the source file that asks: a file of the program that asks such a question and is no row's
// fails the table. The rounds' rule is orvtest::ReplaceQuestionRound.
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "common/ReplaceQuestionRound.h"
#include "librarian/ItemListFixture.h"

class CFileCulView;
class CVtDialog;

struct ReplaceQuestionTable;

struct QuestionRow {
    const char* name;
    // The source file (from the top of the tree) whose question this row reaches.
    const char* askedIn;
    // The target is a folder to be replaced by another.
    bool folder;
    // Makes `t.target` in the fresh folder `work` and goes the user's way to the question.
    void (*reach)(ReplaceQuestionTable& t, const QString& work);
};

// The rows kept beside the table's own, by the windows they reach.
std::vector<QuestionRow> ProgramQuestionRows();
std::vector<QuestionRow> BrowseQuestionRows();
std::vector<QuestionRow> EditorQuestionRows();

struct ReplaceQuestionTable : libtest::ItemListFixture {
    orvtest::ReplaceQuestionRound round;
    // A dialog of the row's way that is no replace question (null: closed).
    std::function<void(CVtDialog&)> onOtherDialog;
    // A message of the row's way that is no replace question: its answer, or 0 when it is one to
    // be told (an error said to the user).
    std::function<int(const QString& text)> answerOther;
    // A File Browser window of the round.
    std::unique_ptr<CExplorerView> browser;

    void SetUp() override;
    void TearDown() override;
    // Ready for the next round.
    void NextRound(orvtest::Meanwhile meanwhile, bool folder);

    QString& target() { return round.target; }
    // A folder outside the librarian's, holding `name`.
    QString Outside(const char* name) const;
    // A right click on row `row` of the librarian's list and command `id` of its menu.
    bool RowMenuCommand(int row, int id);

    // A library window of `path` with all its cursors selected.
    CFileCulView* OpenLibrary(const QString& path);

private:
    QTimer m_dialogsShownAgain;
};

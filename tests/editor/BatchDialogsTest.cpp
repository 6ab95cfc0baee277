// The explorer's batch option dialogs, run alone: what they enable and what they hand back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "AppTestSupport.h"
#include "editor/DialBatchAnimatedCursors.h"
#include "editor/DialBatchImagesFromCursors.h"
#include "editor/DialBatchStaticCursors.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

// A missing control fails the test but only leaves this helper, because ASSERT_NE returns from the
// function it stands in; the caller runs on with the control unclicked. Events are processed
// before returning, so callers can check enabled states right after a click.
void ClickBatchCtrl(CVtDialog& dlg, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    QCoreApplication::processEvents();
}

// Message boxes are answered with IDOK and their texts kept, so a refused value can be checked
// without a box waiting for a user.
class BatchDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t) {
            messages << text;
            return IDOK;
        });
    }
    // The hook captures this fixture, so it has to be gone before the fixture is destroyed.
    void TearDown() override { SetMessageBoxHook({}); }
    QStringList messages;
};

}  // namespace

TEST_F(BatchDialogsTest, StaticCursorsKeepTheColourWhileItIsOff) {
    CDialBatchStaticCursors dlg;
    // Members are filled before Create, since the controls take their first state from them.
    dlg.m_bFormat[1] = dlg.m_bFormat[15] = 1;
    dlg.m_crTransparent = 0x00FF00;
    dlg.m_bUseTransparentColor = 0;
    dlg.m_bFilter = 0;
    ASSERT_TRUE(dlg.Create());
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg.GetDlgItem(5150)->isEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(5829)->isEnabled()) << "the track bar follows the filter option";
    EXPECT_TRUE(dlg.IsDlgButtonChecked(5098));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(5102));
    ClickBatchCtrl(dlg, 5828);
    EXPECT_TRUE(dlg.GetDlgItem(5829)->isEnabled());
    ClickBatchCtrl(dlg, 5110);  // 32 x 32 mono
    // UpdateData(true) copies the controls into the members, so the clicks on 5828 and 5110 show
    // up in m_bFilter and m_bFormat[10] only after it.
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_crTransparent, 0x00FF00u) << "disabled, the colour is still returned";
    EXPECT_EQ(dlg.m_bFormat[10], 1);
    EXPECT_EQ(dlg.m_bFilter, 1);
    ClickBatchCtrl(dlg, 5869);
    EXPECT_TRUE(dlg.GetDlgItem(5150)->isEnabled());
    dlg.DestroyWindow();
}

TEST_F(BatchDialogsTest, AnimatedCursorsCustomSizeAndLimits) {
    CDialBatchAnimatedCursors dlg;
    dlg.m_nSize = 0;
    dlg.m_nColors = 0;
    dlg.m_nCustomWidth = dlg.m_nCustomHeight = 32;
    dlg.m_strAuthor = "Me";
    ASSERT_TRUE(dlg.Create());
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg.GetDlgItem(5433)->isEnabled()) << "custom size only with Custom Size";
    ClickBatchCtrl(dlg, 5571);
    EXPECT_TRUE(dlg.GetDlgItem(5433)->isEnabled());
    // One above the upper limit: UpdateData returns false and exactly one message is recorded. The
    // next try uses 9999, the limit itself, and passes.
    dlg.SetDlgItemText(5948, "10000");
    EXPECT_FALSE(dlg.UpdateData(true));
    EXPECT_EQ(messages, QStringList{"Please enter an integer between 1 and 9999."});
    dlg.SetDlgItemText(5948, "9999");
    dlg.SetDlgItemText(5292, "Someone");
    ASSERT_TRUE(dlg.UpdateData(true));
    // The click on 5571 moved the size choice from 0 to 6.
    EXPECT_EQ(dlg.m_nSize, 6);
    EXPECT_EQ(dlg.m_nJiffies, 9999);
    EXPECT_EQ(dlg.m_strAuthor, "Someone");
    dlg.DestroyWindow();
}

TEST_F(BatchDialogsTest, ImagesFromCursorsBackgroundOnlyWhenRemovingTransparency) {
    CDialBatchImagesFromCursors dlg;
    dlg.m_nSize = 4;  // 72 x 72
    dlg.m_nFormat = 3;
    dlg.m_crBackground = 0x123456;
    ASSERT_TRUE(dlg.Create());
    QCoreApplication::processEvents();
    auto* formats = qobject_cast<QComboBox*>(dlg.GetDlgItem(5160));
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->count(), 5);
    // The format index counts from zero, so m_nFormat 3 selects the fourth of the five entries.
    EXPECT_EQ(formats->currentText(), "GIF (CompuServe\u00AE GIF)");
    EXPECT_TRUE(dlg.IsDlgButtonChecked(5587));
    EXPECT_FALSE(dlg.GetDlgItem(5150)->isEnabled());
    ClickBatchCtrl(dlg, 5842);
    EXPECT_TRUE(dlg.GetDlgItem(5150)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(5751)->isEnabled());
    // Choosing 5841 after 5842 brings m_nTransparency back as 0, and the background colour must
    // come through both clicks unchanged.
    ClickBatchCtrl(dlg, 5841);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_nTransparency, 0);
    EXPECT_EQ(dlg.m_crBackground, 0x123456u);
    dlg.DestroyWindow();
}

// The type list of the File Associations page as painted: every description starts in the same
// column, whatever the width of its extension, and no extension runs into its description.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QListWidget>

#include <set>

#include "AppTestSupport.h"
#include "desktop/AssociationStore.h"
#include "preferences/PrefsSheet.h"
#include "settings/AppGlobals.h"
#include "ui/WinStyles.h"

namespace {

class NoTarget : public CPrefsApplyTarget {};

CMediaType Type(int kind, const char* ext, const char* name) {
    CMediaType t;
    t.m_nFileKind = kind;
    t.m_arrExtensions = {ext};
    t.m_strAppProgId = kOrvanetDesktopId;
    t.m_strAppTypeName = name;
    t.m_strAppOpenCommand = "orvanet %F";
    return t;
}

// Where the ink of one row of the picture starts again, from x on, after the first gap of at
// least `gap` blank columns; -1 when it does not.
int InkAfterGap(const QImage& image, const QRect& row, int x, int gap) {
    int blank = 0;
    bool inked = false;
    for (; x < row.right(); ++x) {
        bool ink = false;
        // Inside the focus rectangle that the list may draw around the row.
        for (int y = row.top() + 2; y <= row.bottom() - 2 && !ink; ++y) ink = qGray(image.pixel(x, y)) < 128;
        if (ink && inked && blank >= gap) return x;
        if (ink) {
            inked = true;
            blank = 0;
        } else {
            ++blank;
        }
    }
    return -1;
}

TEST(MediaTypeListColumns, DescriptionsLineUpWhateverTheExtension) {
    apptest::SettingsSandbox sandbox;
    LoadSettings(sandbox.Env());
    const QString savedFolder = g_szDataFolder;
    g_szDataFolder = apptest::Q(sandbox.dir / "data") + "/";
    QDir().mkpath(g_szDataFolder);
    g_arrMediaTypes = {Type(15, "ai", "Illustrator file"), Type(4, "cur", "Windows cursor"),
                       Type(16, "jpeg", "JPEG image"), Type(30, "html", "HTML document"), Type(17, "wmf", "Metafile")};
    CPrefsPropertySheet::s_nLastPrefsPage = 3;
    CPropPageMediaFiles::s_nLastMediaTypeIndex = 0;

    std::set<int> starts;
    int rows = 0;
    SetPrefsSheetRunner([&](CPrefsPropertySheet& sheet) {
        sheet.show();
        sheet.SetActivePage(3);
        QCoreApplication::processEvents();
        QListWidget* list = sheet.m_pageMediaFiles.List();
        list->clearSelection();
        const QImage picture = list->viewport()->grab().toImage();
        for (int r = 0; r < list->count(); ++r) {
            const QRect row = list->visualItemRect(list->item(r));
            // Past the check box, the extension, then a gap of at least five blank columns.
            const int description = InkAfterGap(picture, row, row.left() + 20, 5);
            EXPECT_GT(description, 0) << "row " << r << ": the extension runs into its description";
            starts.insert(description);
            ++rows;
        }
        return static_cast<int>(IDCANCEL);
    });
    NoTarget target;
    RunPreferencesCommand(target);
    SetPrefsSheetRunner({});
    CPrefsPropertySheet::s_nLastPrefsPage = 0;
    g_arrMediaTypes.clear();
    g_szDataFolder = savedFolder;

    EXPECT_EQ(rows, 5);
    ASSERT_FALSE(starts.empty());
    EXPECT_LE(*starts.rbegin() - *starts.begin(), 1) << "descriptions start between x " << *starts.begin() << " and "
                                                     << *starts.rbegin();
}

}  // namespace

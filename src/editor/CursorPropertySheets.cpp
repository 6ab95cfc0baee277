/*
 * Builds read-only property sheets that describe a cursor document and its file. The sheet's
 * constructor reads everything it needs from the document and stores it in the pages as pairs of
 * control id and text, plus lines for a list. Nothing is shown at that point: each page writes its
 * texts in DoDataExchange and its lines in OnSetActive, once the controls exist. Because the
 * values are collected once, a later change of the document does not reach an open sheet. An
 * animated document gets one page, a static one gets two.
 */
#include "editor/CursorPropertySheets.h"

#include <QCursor>
#include <QFileInfo>
#include <QListWidget>

#include "cursor/ui/CursorDoc.h"
#include "editor/EditorStrings.h"
#include "platform/QtConvert.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

using namespace orv::ui;

namespace {

// One microsecond count per jiffy, as the program has always counted it.
constexpr int64_t kMicrosPerJiffy = 16666;

// The file's name, folder and size, at the top of both general pages.
std::vector<ControlTemplate> WithFileRows(std::vector<ControlTemplate> rest) {
    // The labels share the id -1 because they are never addressed. The empty texts are filled
    // later through their ids, so an id changed here must also change in the sheet's constructor.
    // These rows end at y = 55, and the rows passed in have to start below that.
    std::vector<ControlTemplate> rows = {
        LText(-1, "File name:", 8, 10, 60, 9), LText(5328, "", 72, 10, 150, 9),
        LText(-1, "Location:", 8, 24, 60, 9),  LText(5447, "", 72, 24, 150, 18),
        LText(-1, "File size:", 8, 46, 60, 9), LText(5478, "", 72, 46, 150, 9),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

const DialogTemplate& IconGeneralTemplate() {
    // Built on the first call and then shared by every sheet of the run.
    static const DialogTemplate tpl{1340, " General", 230, 200,
                                    WithFileRows({
                                        LText(5489, "", 8, 64, 214, 9),
                                        ListBoxCtrl(5333, 8, 76, 214, 92, WS_VSCROLL),
                                        LText(-1, "Memory used:", 8, 176, 60, 9),
                                        LText(5477, "", 72, 176, 150, 9),
                                    })};
    return tpl;
}

const DialogTemplate& IconImageTemplate() {
    // Id 5477 is also used on the general page, for the total of all images. The two do not clash,
    // since each page is filled from its own m_texts.
    static const DialogTemplate tpl{1341,
                                    " Current Image Format",
                                    230,
                                    200,
                                    {
                                        LText(-1, "Dimensions:", 8, 10, 60, 9),
                                        LText(5249, "", 72, 10, 150, 9),
                                        LText(-1, "Pixel depth:", 8, 24, 60, 9),
                                        LText(5521, "", 72, 24, 150, 9),
                                        LText(-1, "Colors:", 8, 38, 60, 9),
                                        LText(5153, "", 72, 38, 150, 9),
                                        LText(-1, "In RAM:", 8, 52, 60, 9),
                                        LText(5477, "", 72, 52, 150, 9),
                                    }};
    return tpl;
}

const DialogTemplate& AniGeneralTemplate() {
    static const DialogTemplate tpl{1512, "General", 230, 200,
                                    WithFileRows({
                                        LText(-1, "Frames:", 8, 60, 60, 9),
                                        LText(5955, "", 72, 60, 150, 9),
                                        LText(-1, "Frame Durations:", 8, 74, 100, 9),
                                        ListBoxCtrl(5954, 8, 86, 214, 82, WS_VSCROLL),
                                        LText(-1, "Total Duration:", 8, 176, 60, 9),
                                        LText(5490, "", 72, 176, 150, 9),
                                    })};
    return tpl;
}

QString KiloBytes(uint64_t n) { return orv::ToQString(FormatKiloBytes(n)); }

}  // namespace

namespace editor {

QString FrameDurationLine(int number, int rate) {
    // Widened to 64 bits before multiplying, so a large rate cannot overflow. A rate of 10 gives
    // 166660 microseconds, shown as 166 ms because the division drops the rest.
    return Text(55649, {number, rate, static_cast<int64_t>(rate) * kMicrosPerJiffy / 1000});
}

QString TotalDurationText(const std::vector<int>& rates) {
    int64_t sum = 0;
    for (const int r : rates) sum += r;
    // The sum is converted once, not frame by frame, so the total can exceed the sum of the listed
    // durations: three frames of 10 jiffies are listed as 166 ms each, 498 together, but total
    // 499980 microseconds, shown as 0 seconds and 499 ms.
    const int64_t micros = sum * kMicrosPerJiffy;
    return Text(55628, {sum, micros / 1000000, (micros % 1000000) / 1000});
}

void FileTexts(const QString& path, QString& name, QString& location, QString& size) {
    if (path.isEmpty()) {
        name = Text(55620);
        location = size = Text(55487);
        return;
    }
    const QFileInfo info(path);
    name = info.fileName();
    location = info.absolutePath() + QLatin1Char('/');
    // A path whose file is gone still shows its name and folder; only the size falls back to the
    // text for an undefined value.
    size = info.exists() ? KiloBytes(static_cast<uint64_t>(info.size())) : Text(55487);
}

}  // namespace editor

CCursorPropertyPage::CCursorPropertyPage(const DialogTemplate& tpl, int listId)
    : CVtPropertyPage(tpl), m_nListId(listId) {}

void CCursorPropertyPage::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    // Data moves only towards the controls. When the framework asks to save there is nothing to
    // read back, so m_texts stays as the sheet filled it.
    if (pDX->m_bSaveAndValidate) return;
    for (auto& [id, text] : m_texts) SetCtrlText(id, text);
}

bool CCursorPropertyPage::OnSetActive() {
    const bool ok = CVtPropertyPage::OnSetActive();
    // The cast gives null on a page without a list, such as the image page, which passes -1 as its
    // list id.
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(m_nListId))) {
        // A page can be activated repeatedly; without clearing, its lines would be added again
        // each time.
        list->clear();
        list->addItems(m_lines);
    }
    return ok;
}

CCursorPropertySheet::CCursorPropertySheet(const CCursorDoc& doc, const CCursorObject* current, QWidget* parent)
    : CVtPropertySheet(editor::Text(doc.m_bAnimated ? 55437 : 55366), parent) {
    QString name, location, size;
    editor::FileTexts(doc.GetPathName(), name, location, size);
    if (doc.m_bAnimated) {
        auto page = std::make_unique<CCursorPropertyPage>(AniGeneralTemplate(), 5954);
        std::vector<int> rates;
        for (int i = 0; i < doc.GetImageCount(); ++i) {
            // The rates serve twice, for the line of each frame here and for the total below, so
            // both come from the same values.
            rates.push_back(doc.GetImage(i)->m_iconImage.m_wRate);
            page->m_lines << editor::FrameDurationLine(i + 1, rates.back());
        }
        page->m_texts = {{5328, name},
                         {5447, location},
                         {5478, size},
                         {5955, editor::Text(55626, {doc.GetImageCount()})},
                         {5490, editor::TotalDurationText(rates)}};
        m_pages.push_back(std::move(page));
    } else {
        auto general = std::make_unique<CCursorPropertyPage>(IconGeneralTemplate(), 5333);
        // Adds up the resource sizes of all images, while the second page shows the size of the
        // current one alone.
        uint64_t total = 0;
        for (int i = 0; i < doc.GetImageCount(); ++i) {
            total += doc.GetImage(i)->GetResourceSize();
            general->m_lines << orv::ToQString(doc.GetImage(i)->m_strName);
        }
        general->m_texts = {{5328, name},
                            {5447, location},
                            {5478, size},
                            {5489, editor::Text(55684, {doc.GetImageCount()})},
                            {5477, KiloBytes(total)}};
        m_pages.push_back(std::move(general));
        auto image = std::make_unique<CCursorPropertyPage>(IconImageTemplate(), -1);
        // Without a current image the page is still added, with its labels and empty values.
        if (current) {
            const int bits = current->GetNameDepth();
            image->m_texts = {{5249, QStringLiteral("%1 x %2").arg(current->m_nWidth).arg(current->m_nHeight)},
                              {5521, editor::Text(55062, {bits})},
                              {5153, orv::ToQString(GetColorCountName(bits))},
                              {5477, KiloBytes(current->GetResourceSize())}};
        }
        m_pages.push_back(std::move(image));
    }
    // The sheet receives plain pointers and m_pages keeps the ownership, so the vector must not
    // drop a page while the sheet exists.
    for (auto& page : m_pages) AddPage(page.get());
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    setCursor(Qt::ArrowCursor);
}

// The window is taken down in the destructor's body because m_pages is destroyed after it; the
// pages are thus still alive while the window goes.
CCursorPropertySheet::~CCursorPropertySheet() { DestroyWindow(); }

bool CCursorPropertySheet::OnInitDialog() {
    // The base class runs first, since the buttons must exist and have their places before they
    // are rearranged.
    const bool ok = CVtPropertySheet::OnInitDialog();
    // Nothing can change here: OK alone, where the last button was, 20 pixels wider.
    QWidget* okButton = GetDlgItem(IDOK);
    QWidget* cancel = GetDlgItem(IDCANCEL);
    QWidget* apply = GetDlgItem(ID_APPLY_NOW);
    if (okButton && apply) {
        const QRect r = apply->geometry();
        // Only the left edge moves, by 20 pixels; the right edge stays where that of Apply was.
        okButton->setGeometry(r.adjusted(-20, 0, 0, 0));
    }
    if (cancel) cancel->hide();
    if (apply) apply->hide();
    if (okButton) okButton->setFocus();
    return ok;
}

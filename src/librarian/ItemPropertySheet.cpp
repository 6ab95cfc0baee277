/*
 * Shows the properties of the items selected in an item list and writes back the texts the user
 * edits there. ShowItemProperties works on copies of the selection: it reads each file's texts
 * from disk, fills the pages, runs CItemPropertySheet modally and hands the texts before and after
 * to ApplyItemTexts. That function changes just the edited fields over what each file's record
 * holds by then, and the result is copied to the list's rows. The LibrarianItemInformation setting
 * decides whether the two text pages are there, and g_nItemPropLastPage carries the open page from
 * one sheet to the next.
 */
#include "librarian/ItemPropertySheet.h"

#include <QApplication>
#include <QStringList>
#include <QKeyEvent>
#include <QMetaObject>

#include <algorithm>
#include <cerrno>

#include "settings/AppSettings.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerView.h"
#include "librarian/ItemCommands.h"
#include "librarian/LibrarianText.h"
#include "platform/core/AtomicSave.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/FocusReturn.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"
#include "util/Texts.h"

using namespace orv::ui;

// Index of the page, not its template number. OK stores it, and so do Esc and Ctrl+Enter on a text
// page; the Cancel button leaves it as it was. StartPage brings it into range before use.
int g_nItemPropLastPage = 0;

namespace {

// The same ids tie together the templates, the data exchange, the help tables and the key handling
// in PreTranslateMessage, so a control keeps its id in all of them.
constexpr int kIdAuthor = 5385, kIdKeywords = 5386, kIdDescription = 5167;
// Shared by all four templates, so the sheet does not change size between tabs. The fields count
// on it: 8 + 214 = 222 leaves a margin of 8 at the right of 230.
constexpr int kPageCx = 230, kPageCy = 170;
constexpr uint32_t kMsgItemTextsNotWritten = 64030;

// ES_WANTRETURN makes Enter start a new line in the field instead of pressing OK, which is why
// PreTranslateMessage offers Ctrl+Enter for that.
ControlTemplate MultiLineEdit(int id, int x, int y, int cx, int cy) {
    return EditText(id, x, y, cx, cy, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL);
}

// Labels have id -1 and are never filled; the empty texts have the ids that
// CItemPropImage::DoDataExchange fills, and the two lists must agree.
const DialogTemplate& ImagePageTemplate() {
    static const DialogTemplate tpl{
        1291,
        "Item Properties  ",
        kPageCx,
        kPageCy,
        {
            LText(-1, "File Name :", 8, 10, 70, 9),
            LText(5398, "", 80, 10, 142, 9),
            LText(-1, "Location :", 8, 24, 70, 9),
            LText(5393, "", 80, 24, 142, 18),
            LText(-1, "File Size :", 8, 46, 70, 9),
            LText(5400, "", 80, 46, 142, 9),
            LText(-1, "Last Modification :", 8, 60, 70, 9),
            LText(5390, "", 80, 60, 142, 9),
            Separator(9999, 8, 76, 214),
            LText(-1, "Format :", 8, 84, 70, 9),
            LText(5395, "", 80, 84, 142, 9),
            LText(-1, "Size/Colors :", 8, 98, 70, 9),
            LText(5391, "", 80, 98, 70, 9),
            LText(5389, "", 152, 98, 70, 9),
            LText(-1, "Memory Used :", 8, 112, 70, 9),
            LText(5397, "", 80, 112, 142, 9),
        }};
    return tpl;
}

const DialogTemplate& SelectionPageTemplate() {
    static const DialogTemplate tpl{
        1292,
        "Selection  ",
        kPageCx,
        kPageCy,
        {
            LText(-1, "Items:", 8, 10, 70, 9),
            LText(5628, "", 80, 10, 142, 9),
            LText(-1, "Total Size:", 8, 24, 70, 9),
            LText(5629, "", 80, 24, 142, 9),
        }};
    return tpl;
}

const DialogTemplate& IdentitePageTemplate() {
    static const DialogTemplate tpl{
        1293,
        "Extended Information  ",
        kPageCx,
        kPageCy,
        {
            LText(-1, "Author :", 8, 10, 60, 9),
            EditText(kIdAuthor, 8, 21, 214, 13, ES_AUTOHSCROLL),
            LText(-1, "Keywords :", 8, 42, 60, 9),
            MultiLineEdit(kIdKeywords, 8, 53, 214, 90),
            LText(-1, "(Please insert a comma between keywords)", 8, 147, 214, 9),
        }};
    return tpl;
}

const DialogTemplate& CommentairePageTemplate() {
    static const DialogTemplate tpl{
        1294,
        "Description  ",
        kPageCx,
        kPageCy,
        {
            MultiLineEdit(kIdDescription, 8, 8, 214, 154),
        }};
    return tpl;
}

QString Q(const std::string& text) { return orv::ToQString(text); }
std::string S(const QString& text) { return orv::ToStdString(text); }

// The folder as the sheet shows it: without the librarian root in front (any letter case).
std::string LocationText(const std::string& folder, const std::string& root) {
    if (root.empty()) return folder;
    // The added slash lets the root folder itself match a root that ends in one. With root
    // "/lib/", the folder "/lib" matches but is shorter than the root and stays whole, while
    // "/lib/cars" becomes "cars".
    const std::string withSlash = folder + "/";
    if (withSlash.size() < root.size()) return folder;
    // The length check above keeps the index within both strings. The casts matter: std::tolower
    // is undefined for negative values, which bytes of non-ASCII names can be where char is
    // signed.
    for (size_t i = 0; i < root.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(withSlash[i])) != std::tolower(static_cast<unsigned char>(root[i])))
            return folder;
    // The root folder itself shows its whole path.
    return folder.size() > root.size() ? folder.substr(root.size()) : folder;
}

// Fills the strings of the page, so it has to run before the sheet opens. What cannot be found out
// is not set, and its row stays blank.
void FillImagePage(CItemPropImage& page, CExplorerElement& e, const std::string& root) {
    std::string folder, name;
    SplitPath(e.m_strPath, folder, name);
    page.m_strFileName = Q(name);
    page.m_strLocation = Q(LocationText(folder, root));
    std::string size, date;
    if (GetFileSizeAndDate(e.m_strPath, size, date)) {
        page.m_strFileSize = Q(size);
        page.m_strModified = Q(date);
    }
    // A bit count of 0 is taken as image data not loaded yet. The load comes before the block
    // below, which reads width, height and bit count from the element.
    if (e.m_nSrcBitCount == 0) e.LoadThumbnail(false);
    // Files of any other category show name, location, size and date, with the format, size,
    // colors and memory rows blank.
    if (GetFileCategory(e.m_strPath) == 4) {
        page.m_strSize = Q(orv::FormatText(orv::LoadString(55651), {e.m_nSrcWidth, e.m_nSrcHeight}));
        page.m_strColors = Q(GetColorDepthName(e.m_nSrcBitCount, false));
        page.m_strFormat = Q(GetFileTypeText(e.m_strPath));
        page.m_strMemory = Q(FormatImageByteSize(e.m_nSrcWidth, e.m_nSrcHeight, e.m_nSrcBitCount));
    }
}

}  // namespace

CItemPropImage::CItemPropImage() : CVtPropertyPage(ImagePageTemplate()) {}

void CItemPropImage::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, 5389, m_strColors);
    DDX_Text(pDX, 5391, m_strSize);
    DDX_Text(pDX, 5393, m_strLocation);
    DDX_Text(pDX, 5395, m_strFormat);
    DDX_Text(pDX, 5397, m_strMemory);
    DDX_Text(pDX, 5398, m_strFileName);
    DDX_Text(pDX, 5400, m_strFileSize);
    DDX_Text(pDX, 5390, m_strModified);
}

CItemPropSelection::CItemPropSelection() : CVtPropertyPage(SelectionPageTemplate()) {}

void CItemPropSelection::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, 5628, m_strItems);
    DDX_Text(pDX, 5629, m_strTotalSize);
}

CItemPropIdentite::CItemPropIdentite() : CVtPropertyPage(IdentitePageTemplate()) {
    // Pairs of control id and help id, closed by a pair of zeros. The table is static, so its
    // address stays valid after the constructor returns.
    static const uint32_t help[] = {kIdAuthor, 1079, kIdKeywords, 1080, 0, 0};
    SetHelpIds(help);
}

void CItemPropIdentite::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, kIdAuthor, m_strAuthor);
    DDX_Text(pDX, kIdKeywords, m_strKeywords);
}

CItemPropCommentaire::CItemPropCommentaire() : CVtPropertyPage(CommentairePageTemplate()) {
    static const uint32_t help[] = {kIdDescription, 1081, 0, 0};
    SetHelpIds(help);
}

void CItemPropCommentaire::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, kIdDescription, m_strDescription);
}

namespace {
// The page a new sheet opens on: the remembered one, within the pages it will have.
int StartPage(int selection) {
    // Must match the pages the constructor adds: one always, two more with the setting on.
    const int pages = g_settings.LibrarianItemInformation != 0 ? 3 : 1;
    if (selection && g_nItemPropLastPage > 2) g_nItemPropLastPage = 2;
    // An index without a page falls back to the first one, and the remembered value is overwritten
    // too: 2 with the text pages switched off becomes 0 and stays 0 when they are switched on
    // again.
    if (g_nItemPropLastPage < 0 || g_nItemPropLastPage >= pages) g_nItemPropLastPage = 0;
    return g_nItemPropLastPage;
}
}  // namespace

// StartPage runs before the base class and the page members are constructed, so it works from the
// setting alone and cannot ask the sheet for its pages.
CItemPropertySheet::CItemPropertySheet(int selection, QWidget* parent)
    : CVtPropertySheet(selection ? 55792u : 55499u, parent, StartPage(selection)) {
    AddPage(selection ? static_cast<CVtPropertyPage*>(&m_pageSelection) : &m_pageImage);
    // The two pages are members even when they are not added, so ShowItemProperties can fill and
    // read their strings in either case.
    if (g_settings.LibrarianItemInformation != 0) {
        AddPage(&m_pageIdentite);
        AddPage(&m_pageCommentaire);
    }
    m_dwContextHelpStyle = WS_EX_CONTEXTHELP;
}

bool CItemPropertySheet::OnInitDialog() {
    const bool result = CVtPropertySheet::OnInitDialog();
    // No Apply: OK and Cancel move to the right end of the button row.
    QWidget* ok = GetDlgItem(IDOK);
    QWidget* cancel = GetDlgItem(IDCANCEL);
    QWidget* apply = GetDlgItem(ID_APPLY_NOW);
    if (ok && cancel && apply) {
        // Both places are read before anything moves. Asking Cancel for its place after its move
        // would give Apply's, and OK would land on top of Cancel.
        const QRect applyRect = apply->geometry(), cancelRect = cancel->geometry();
        apply->hide();
        cancel->setGeometry(applyRect);
        ok->setGeometry(cancelRect);
    }
    return result;
}

void CItemPropertySheet::OnCommand(int id, int code, QWidget* control) {
    // Taken before the base class handles the command, while the active page is still the one the
    // user pressed OK on.
    if (id == IDOK) g_nItemPropLastPage = GetActiveIndex();
    CVtPropertySheet::OnCommand(id, code, control);
}

// Handles Esc and Ctrl+Enter on the two text pages; true means the key is used up. Other keys, and
// all keys on the first page, go to the base class.
bool CItemPropertySheet::PreTranslateMessage(QWidget* focus, QKeyEvent* event) {
    const int id = focus ? focus->property("ctrlId").toInt() : 0;
    const bool textPage = GetActivePage() == &m_pageIdentite || GetActivePage() == &m_pageCommentaire;
    if (textPage && event->key() == Qt::Key_Escape) {
        g_nItemPropLastPage = GetActiveIndex();
        // Queued, so the sheet closes after this key event has been dealt with and not in the
        // middle of it. With the sheet as context object, Qt drops the call if the sheet is
        // destroyed first.
        QMetaObject::invokeMethod(this, [this] { OnCommand(IDCANCEL, BN_CLICKED, nullptr); }, Qt::QueuedConnection);
        return true;
    }
    // Just the multi-line fields need this, as plain Enter is text there. In the author field the
    // key goes to the base class.
    if (textPage && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ControlModifier) && (id == kIdKeywords || id == kIdDescription)) {
        g_nItemPropLastPage = GetActiveIndex();
        QMetaObject::invokeMethod(this, [this] { OnCommand(IDOK, BN_CLICKED, nullptr); }, Qt::QueuedConnection);
        return true;
    }
    return CVtPropertySheet::PreTranslateMessage(focus, event);
}

// Gives each text that all the files share, and an empty one where they differ. The pointers must
// not be null.
ItemTexts CommonItemTexts(const std::vector<CExplorerElement*>& files) {
    ItemTexts texts;
    if (files.empty()) return texts;
    texts = {files.front()->m_strAuthor, files.front()->m_strKeywords, files.front()->m_strDescription};
    for (const CExplorerElement* e : files) {
        // A cleared text never comes back: for the authors "A", "B", "B" the second file clears
        // it, and the third differs from the empty text and leaves it empty.
        if (e->m_strAuthor != texts.author) texts.author.clear();
        if (e->m_strKeywords != texts.keywords) texts.keywords.clear();
        if (e->m_strDescription != texts.description) texts.description.clear();
    }
    return texts;
}

namespace {

// The system's words for a cause of ReadInfoFileWhy, and a damaged record's.
QString InfoFileReason(int error) {
    return error == EBADMSG ? QStringLiteral("it is damaged") : LibSystemReason(error);
}

}  // namespace

// Writes the edited texts to each file's record and returns how many were written. Files that fail
// are added to `refused`, which may be null, and the rest still go on.
int ApplyItemTexts(const std::vector<CExplorerElement*>& files, const ItemTexts& start, const ItemTexts& edited,
                   std::vector<ItemTextsRefused>* refused) {
    // A change is judged against what the sheet showed, not against each file. For authors "A" and
    // "B" the field starts empty: left empty, both files keep their own; with "C" typed, both get
    // "C".
    const bool author = edited.author != start.author, keywords = edited.keywords != start.keywords,
               description = edited.description != start.description;
    // OK without a change leaves the disk untouched.
    if (!author && !keywords && !description) return 0;
    int written = 0;
    for (CExplorerElement* e : files) {
        if (!e || !e->IsFile()) continue;
        // Over what is on disk now: another instance may have written other texts of the item
        // since the sheet read them. A file that cannot be read is left as it is.
        CExplorerElement now;
        SetElementPath(now, e->m_strPath);
        // ENOENT only means that the item has no record yet: it starts from empty texts and the
        // write below makes one.
        if (const int why = now.ReadInfoFileWhy(); why != 0 && why != ENOENT) {
            if (refused) refused->push_back({e->m_strPath, why, true});
            continue;
        }
        if (author) now.m_strAuthor = edited.author;
        if (keywords) now.m_strKeywords = edited.keywords;
        if (description) now.m_strDescription = edited.description;
        // Both error sources are reset, so what is found after a failed write comes from that
        // write and not from an earlier one.
        orv::ClearFileError();
        errno = 0;
        if (!now.WriteInfoFile()) {
            const orv::FileErrorNote& note = orv::LastFileError();
            // The noted error goes first, then errno, then EIO, so a refusal never carries 0 as
            // its cause.
            const int error = note.error ? note.error : errno ? errno : EIO;
            // `note` refers to the shared error record, so its words are taken before that record
            // is cleared.
            const QString words = note.error ? QString::fromStdString(orv::FileRefusalWords(note)) : QString();
            // Told by the caller's message, which names each file: not a second time by the box.
            orv::ClearFileError();
            if (refused) refused->push_back({e->m_strPath, error, false, words});
            continue;
        }
        // All three texts are taken over, not just the edited ones: the caller's copy then also
        // has what another instance wrote meanwhile. After a refusal the copy stays as it was.
        e->m_strAuthor = now.m_strAuthor;
        e->m_strKeywords = now.m_strKeywords;
        e->m_strDescription = now.m_strDescription;
        ++written;
    }
    return written;
}

// One line for each file. A failed write is told in the words noted at the time, or in the
// system's words for the error when there are none.
QString ItemTextsRefusedText(const std::vector<ItemTextsRefused>& refused) {
    QStringList lines;
    for (const ItemTextsRefused& r : refused)
        lines << (r.unreadable ? QStringLiteral("%1 (its text file %2 could not be read: %3; it was left as it is)")
                                     .arg(Q(GetFileNameFromPath(r.path)), Q(GetFileNameFromPath(GetItemInfoFileName(r.path))),
                                          InfoFileReason(r.error))
                               : QStringLiteral("%1 (%2)").arg(Q(GetFileNameFromPath(r.path)),
                                                               r.words.isEmpty() ? LibSystemReason(r.error) : r.words));
    return Q(orv::FormatText(orv::LoadString(kMsgItemTextsNotWritten), {S(lines.join(QLatin1Char('\n')))}));
}

void ShowFolderProperties(const std::string& folder) {
    if (folder.empty()) return;
    AfxMessageBox(ExplorerItemInformation({folder}), MB_ICONASTERISK);
}

// Returns false only when the selection holds neither file nor folder; a cancelled sheet still
// counts as shown. With files selected, folders in the same selection are ignored.
bool ShowItemProperties(CExplorerListCtrl& list, const std::string& librarianRoot) {
    // Copies: the folder watch may change the list while the sheet is open.
    std::vector<CExplorerElement> files;
    std::vector<std::string> folders;
    for (CExplorerElement& e : SelectedItemCopies(list)) {
        if (e.IsFile()) files.push_back(std::move(e));
        else folders.push_back(e.m_strPath);
    }
    if (files.empty()) {
        if (folders.empty()) return false;
        AfxMessageBox(ExplorerItemInformation(folders), MB_ICONASTERISK);
        list.CurrentView()->setFocus();
        return true;
    }
    const bool several = files.size() > 1;
    CItemPropertySheet sheet(several ? 1 : 0);
    ItemTexts start;
    std::vector<CExplorerElement*> items;
    // These point into `files`, so they hold only until that vector is changed or assigned anew.
    for (CExplorerElement& e : files) items.push_back(&e);
    // Texts that cannot be read show empty: the user learns why before the sheet opens.
    QStringList unreadable;
    std::vector<ItemTextsRefused> toldUnreadable;
    const auto readTexts = [&](CExplorerElement& e) {
        // The copies come with the list's texts. Clearing them first keeps old texts from passing
        // for the file's own when its record is missing or cannot be read.
        e.m_strAuthor.clear();
        e.m_strKeywords.clear();
        e.m_strDescription.clear();
        if (const int why = e.ReadInfoFileWhy(); why != 0 && why != ENOENT) {
            toldUnreadable.push_back({e.m_strPath, why, true});
            unreadable << QStringLiteral("%1 (%2: %3)")
                              .arg(Q(GetFileNameFromPath(e.m_strPath)), Q(GetFileNameFromPath(GetItemInfoFileName(e.m_strPath))),
                                   InfoFileReason(why));
        }
    };
    if (several) {
        // Each file's own texts: those it does not share show empty, and OK writes them back.
        for (CExplorerElement* e : items) readTexts(*e);
        start = CommonItemTexts(items);
        // Summed in 64 bits, so many large files together do not overflow the total.
        uint64_t total = 0;
        for (const CExplorerElement* e : items) total += e->m_dwSize;
        sheet.m_pageSelection.m_strItems = Q(orv::FormatText(orv::LoadString(55498), {static_cast<int>(items.size())}));
        sheet.m_pageSelection.m_strTotalSize = Q(FormatFileSizeLong(total));
    } else {
        CExplorerElement& e = files.front();
        readTexts(e);
        FillImagePage(sheet.m_pageImage, e, librarianRoot);
        start = {e.m_strAuthor, e.m_strKeywords, e.m_strDescription};
    }
    if (!unreadable.isEmpty() && g_settings.LibrarianItemInformation != 0)
        AppMessageBox(LibrarianTextsUnreadableText(unreadable), MB_ICONEXCLAMATION);
    sheet.m_pageIdentite.m_strAuthor = Q(start.author);
    sheet.m_pageIdentite.m_strKeywords = Q(start.keywords);
    sheet.m_pageCommentaire.m_strDescription = Q(start.description);
    // The item list has the keyboard again once the sheet is gone, not the document window.
    list.CurrentView()->setFocus();
    int result = IDCANCEL;
    {
        // The inner block ends this object's life as soon as the sheet closes, before any of the
        // message boxes below can open.
        const orv::ui::CFocusReturn focusReturn(&list);
        result = sheet.DoModal();
    }
    if (result != IDOK) return true;
    const ItemTexts edited{S(sheet.m_pageIdentite.m_strAuthor), S(sheet.m_pageIdentite.m_strKeywords),
                           S(sheet.m_pageCommentaire.m_strDescription)};
    // Files that went while the sheet was open get no texts: they are said gone.
    files = KeepItemsStillThere(list, std::move(files));
    // The assignment above replaced the elements, so the old pointers are no longer valid and are
    // collected again.
    items.clear();
    for (CExplorerElement& e : files) items.push_back(&e);
    // Only the texts the user changed, over what each file holds now.
    std::vector<ItemTextsRefused> refused;
    ApplyItemTexts(items, start, edited, &refused);
    // A text file left alone for the cause the user was told as the sheet opened: not told again.
    std::erase_if(refused, [&toldUnreadable](const ItemTextsRefused& r) {
        // Path and cause must both match. A record that failed with EACCES at first and is found
        // damaged now is told again, and so is any failed write.
        return std::any_of(toldUnreadable.begin(), toldUnreadable.end(), [&r](const ItemTextsRefused& t) {
            return r.unreadable && t.path == r.path && t.error == r.error;
        });
    });
    if (!refused.empty()) AppMessageBox(ItemTextsRefusedText(refused), MB_ICONHAND);
    // The list's items show the texts now written.
    for (const CExplorerElement* e : items)
        if (const int row = RowOfPath(list, e->m_strPath); row >= 0)
            if (CExplorerElement* shown = list.Model()->Element(row)) {
                // The row was looked up by path just now, because rows may have moved while the
                // sheet was open. An item whose write was refused gets the texts read at the
                // opening.
                shown->m_strAuthor = e->m_strAuthor;
                shown->m_strKeywords = e->m_strKeywords;
                shown->m_strDescription = e->m_strDescription;
            }
    return true;
}

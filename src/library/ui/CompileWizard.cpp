/*
 * Runs a modal wizard that gathers the settings for an installable cursor package, checks the
 * destination and then starts the compilation. The pages hold references into a single
 * CompileWizardValues owned by RunCompileWizard, so what is entered on one page is there when the
 * user moves back or forward. A page closes with the id of the button pressed, and the loop in
 * RunCompileWizard turns that id into the next step, showing a page again when its check fails.
 * The collected values reach the profile and g_packageSettings at the last step, after the
 * destination has been checked a second time and before the compilation dialog opens. The text
 * pages also use helpers here that read a text file into edit-ready lines and save one back.
 */
#include "library/ui/CompileWizard.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextCursor>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>

#include "app/AppPrompts.h"
#include "settings/AppTexts.h"
#include "library/PackageCompiler.h"
#include "library/ui/LibraryDialogs.h"
#include "library/ui/LibraryPrompts.h"
#include "library/ui/PackageCompilerDialog.h"
#include "platform/RegularFileQt.h"
#include "platform/core/RegularFile.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "ui/DataExchange.h"
#include "ui/DialogTemplate.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/FileUtils.h"
#include "util/Cp1252.h"
#include "util/PayloadResources.h"
#include "platform/Document.h"

using namespace orv::ui;

namespace {

// Profile section for the wizard's own values; the folders last used by Load... and Save... go to
// the section below it.
const QString kSection = QStringLiteral("compiler");
const QString kFolders = QStringLiteral("folders");
// Next and Back serve both as button ids and as the results of DoModal, so they must differ from
// each other and from IDCANCEL.
constexpr int kNext = 5494;
constexpr int kBack = 5540;
constexpr int kStepCount = 5;
// Counted in UTF-16 units. The typing limit of the edit and the cut made in OnLoadText both use
// it, so loaded and typed text end at the same length.
constexpr int kTextLimit = 32768;
constexpr uint32_t kMsgTextNotRead = 64036, kMsgTextNotWritten = 64037, kMsgTextCut = 64038;

// The system's words for an error number ("Permission denied").
QString CauseWords(int error) { return QString::fromStdString(orv::FileErrorWords(error)); }

// The home folder stands in when the system reports no documents folder, so callers have a
// starting folder either way.
QString DocumentsFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

// The full name from the account's comment field (up to its first comma); empty when none.
QString UserFullName() {
    // getpwuid returns null for a user id without an account entry, and the comment field may be
    // missing too; both give an empty name.
    const passwd* pw = ::getpwuid(::getuid());
    if (!pw || !pw->pw_gecos) return {};
    // A field such as "Full Name,Room 12,555" gives "Full Name". The result is a copy, which
    // matters because the passwd record may be overwritten by the next lookup.
    return QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

QString DefaultAgreement() { return QString::fromStdString(LoadTextResource("DEFAULTEULA")); }

// The folder last used under `key`, or the documents folder while none is stored.
QString FolderValue(const QString& key) {
    const QString folder = GetAppProfile().GetProfileString(kFolders, key);
    return folder.isEmpty() ? DocumentsFolder() : folder;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Values and texts

CompileWizardValues LoadCompileWizardValues(CProfileStore& store) {
    // The title is not read from the store: RunCompileWizard derives it from the library being
    // compiled. The keys must match the ones StoreCompileWizardValues writes.
    CompileWizardValues v;
    v.location = store.GetProfileString(kSection, QStringLiteral("CompileInstallLocation"));
    // An empty location counts as none, so the field starts with a usable folder even if an empty
    // value was stored.
    if (v.location.isEmpty()) v.location = DocumentsFolder();
    v.fileName = store.GetProfileString(kSection, QStringLiteral("CompileInstallFilename"));
    if (v.fileName.isEmpty()) v.fileName = QStringLiteral("Install");
    // The "@" default marks a value that has to be worked out. An empty string can't play that
    // part, since a user may have cleared the field on purpose and that choice should last.
    v.copyright = store.GetProfileString(kSection, QStringLiteral("CompileCopyright"), QStringLiteral("@"));
    // The company name is not known here.
    if (v.copyright == QLatin1String("@")) v.copyright = AppFormat(55142, {QString()});
    v.web = store.GetProfileString(kSection, QStringLiteral("CompileWeb"), QStringLiteral("http://www.example.com/"));
    v.author = store.GetProfileString(kSection, QStringLiteral("CompileAuthor"), QStringLiteral("@"));
    if (v.author == QLatin1String("@")) v.author = UserFullName();
    v.comment = store.GetProfileString(kSection, QStringLiteral("CompileComment"));
    v.info = store.GetProfileString(kSection, QStringLiteral("sReadmeText"));
    // Without stored flags the information text starts switched off and the agreement switched on.
    v.showInfo = store.GetProfileInt(kSection, QStringLiteral("bReadmeText"), 0);
    v.showEula = store.GetProfileInt(kSection, QStringLiteral("bEulaText"), 1);
    v.eula = store.GetProfileString(kSection, QStringLiteral("sEulaText"), QStringLiteral("@"));
    // The built-in agreement is fetched when the marker comes back, so an agreement stored as
    // empty stays empty.
    if (v.eula == QLatin1String("@")) v.eula = DefaultAgreement();
    return v;
}

// Takes `v` by non-const reference because it may turn off its flags. The same values go to two
// places: the profile, for the next run of the wizard, and g_packageSettings, for the compilation
// about to start.
void StoreCompileWizardValues(CProfileStore& store, CompileWizardValues& v) {
    // A flag without a text is turned off before anything is written, so the profile and the
    // package settings agree. Page 3 already refuses that combination, but page 4 does not, so the
    // agreement depends on this step.
    if (v.info.isEmpty()) v.showInfo = 0;
    if (v.eula.isEmpty()) v.showEula = 0;
    store.WriteProfileString(kSection, QStringLiteral("CompileInstallFilename"), v.fileName);
    store.WriteProfileString(kSection, QStringLiteral("CompileInstallLocation"), v.location);
    store.WriteProfileString(kSection, QStringLiteral("sReadmeText"), v.info);
    store.WriteProfileInt(kSection, QStringLiteral("bReadmeText"), v.showInfo);
    store.WriteProfileString(kSection, QStringLiteral("sEulaText"), v.eula);
    store.WriteProfileInt(kSection, QStringLiteral("bEulaText"), v.showEula);
    store.WriteProfileString(kSection, QStringLiteral("CompileCopyright"), v.copyright);
    store.WriteProfileString(kSection, QStringLiteral("CompileTitle"), v.title);
    store.WriteProfileString(kSection, QStringLiteral("CompileWeb"), v.web);
    store.WriteProfileString(kSection, QStringLiteral("CompileAuthor"), v.author);
    store.WriteProfileString(kSection, QStringLiteral("CompileComment"), v.comment);

    // RunCompileWizard gives the compilation dialog the cursors alone, so these settings must be
    // in place before that dialog opens.
    PackageSettings& s = g_packageSettings;
    s.installLocation = orv::ToStdString(v.location);
    s.installFileName = orv::ToStdString(v.fileName);
    s.title = orv::ToStdString(v.title);
    s.copyright = orv::ToStdString(v.copyright);
    s.author = orv::ToStdString(v.author);
    s.webAddress = orv::ToStdString(v.web);
    s.comment = orv::ToStdString(v.comment);
    // Taken after the flags were corrected above; moving this block ahead of them would announce
    // an empty text as present.
    s.withInformation = v.showInfo != 0;
    s.information = orv::ToStdString(v.info);
    s.withAgreement = v.showEula != 0;
    s.agreement = orv::ToStdString(v.eula);
}

// Takes the file name without its last extension: "/sets/My.Set.lib" gives "My.Set". With no
// slash, lastIndexOf returns -1 and mid(0) keeps the whole string.
QString CompileWizardTitle(const QString& path) {
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    // An empty path, or a name whose only dot comes first such as ".lib", leaves nothing, and a
    // fixed title is used instead.
    return name.isEmpty() ? AppText(55582) : AppFormat(55466, {name});
}

// Removes one trailing slash: "/sets/" becomes "/sets". The size test keeps the root "/" from
// becoming an empty path.
QString TrimPackageLocation(const QString& location) {
    if (location.size() > 1 && location.endsWith(QLatin1Char('/'))) return location.chopped(1);
    return location;
}

// An empty result means the file name was not accepted; CheckPackagePage relies on that to refuse
// it.
QString CompilePackagePath(const QString& location, const QString& fileName) {
    return QString::fromStdString(MakePackagePath(orv::ToStdString(location), orv::ToStdString(fileName)));
}

// Builds the read-only text of the last page. It reports whether the two long texts are included,
// not their contents.
QString BuildCompileSummary(const CompileWizardValues& v) {
    const QString crlf = QStringLiteral("\r\n");
    QString s;
    // Appends one line with its CR LF; an empty argument makes a blank separator line.
    auto line = [&](const QString& text) { s += text + crlf; };
    line(AppText(55111));
    // The package's own file name; the text adds ".exe" itself.
    line(AppFormat(55122, {QFileInfo(CompilePackagePath(v.location, v.fileName)).completeBaseName()}));
    line(AppFormat(55127, {v.location}));
    line({});
    line(AppText(55128));
    line(AppFormat(55130, {v.title}));
    line(AppFormat(55131, {v.copyright}));
    line(AppFormat(55132, {v.author}));
    line(AppFormat(55133, {v.web}));
    line(AppFormat(55112, {v.comment}));
    line({});
    line(AppText(55113));
    line(AppText(v.showInfo ? 55114 : 55115));
    line({});
    line(AppText(55116));
    line(AppText(v.showEula ? 55117 : 55118));
    line({});
    return s;
}

namespace {

// Control characters no text file holds (a tab, line and page ends and the old end-of-file mark
// are a text's own).
bool HoldsNoText(const QByteArray& bytes) {
    // An empty file passes as text. A zero byte fails, so ordinary UTF-16 files are refused here,
    // while bytes from 0x80 up pass because UTF-8 and Windows-1252 both use them.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\v' && b != 0x1A) return true;
    }
    return false;
}

// UTF-8 when the bytes are UTF-8 (a character cut off at `cutShort` aside), else Windows-1252.
QString DecodeText(QByteArray bytes, bool cutShort) {
    // The byte order mark goes first, otherwise the Windows-1252 fallback would show it as three
    // stray characters.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // A copy is trimmed for the UTF-8 attempt; the fallback decodes the full bytes, since a
    // single-byte encoding has no character that could be cut in half.
    QByteArray whole = bytes;
    if (cutShort) {
        // Steps back over the continuation bytes (binary 10xxxxxx) at the end, and then over their
        // lead byte. For 'a' E2 82 the loop drops 82, the next test drops E2, and "a" remains.
        qsizetype end = whole.size();
        while (end > 0 && (static_cast<unsigned char>(whole[end - 1]) & 0xC0) == 0x80) --end;
        // A complete last character beyond ASCII is dropped as well, which is harmless: it lies
        // far past the limit or is left over from a text reported as cut.
        if (end > 0 && static_cast<unsigned char>(whole[end - 1]) >= 0xC0) --end;
        whole.truncate(end);
    }
    // Stateless makes an incomplete sequence at the end an error instead of keeping it for a later
    // call. That is why the cut end had to be removed first.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder returns a lazy expression, and storing it in a QString is what runs the
    // decoding. hasError() means something only after this line.
    const QString text = utf8(whole);
    if (!utf8.hasError()) return text;
    return QString::fromStdString(Cp1252ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

}  // namespace

// Ends in one of three ways: `error` holds an errno value, `notText` is set, or `text` holds lines
// ending in CR LF and `cut` tells whether some of the file was left out. The text may run past
// `maximum`, since whole lines are taken; the caller trims it.
LoadedText LoadTextFileIntoEdit(const QString& path, int maximum) {
    LoadedText loaded;
    QFile file(path);
    // Cleared so that an error left by an earlier call is not reported as this one's; a failure
    // that sets no errno becomes EIO.
    errno = 0;
    if (!orv::OpenRegularFileForRead(file)) {
        loaded.error = errno ? errno : EIO;
        return loaded;
    }
    // At most four bytes a character: enough for the limit, and to tell that more follows.
    const qint64 budget = qint64(maximum) * 4 + 8;
    // For a limit of 32768 this reads at most 131080 bytes, so a huge file is not pulled into
    // memory.
    const QByteArray bytes = file.read(budget);
    // read() returns an empty array on failure, which looks just like an empty file; the device
    // error tells the two apart.
    if (file.error() != QFileDevice::NoError) {
        loaded.error = EIO;
        return loaded;
    }
    // Asked right after the read: bytes still waiting mean the last character may be incomplete,
    // and that the text is cut whatever the lines say.
    const bool more = !file.atEnd();
    if (HoldsNoText(bytes)) {
        loaded.notText = true;
        return loaded;
    }
    // "a\n" splits into "a" and an empty piece, and the empty piece is dropped as no line of its
    // own. An empty file gives a single empty piece and so ends with no lines.
    QStringList lines = DecodeText(bytes, more).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // the end of the last line
    qsizetype total = 0, taken = 0;
    // The limit is tested before a line is taken, so the line that crosses it is kept whole. With
    // a limit of 10 and lines of 4 characters, the total goes 6, 12 and then stops.
    while (total <= maximum && taken < lines.size()) {
        QString line = lines[taken++];
        // Files with CR LF endings lose their CR here, so the ending added below is not doubled. A
        // last line without an ending gains one.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        loaded.text += line + QStringLiteral("\r\n");
        total += line.size() + 2;
    }
    loaded.cut = taken < lines.size() || more;
    return loaded;
}

// Writes UTF-8 without a byte order mark, which DecodeText recognises on loading. `bytes` is a
// named variable because the span only points into it. False leaves the reason in the error state
// that OnSaveText reads.
bool SaveEditToTextFile(const QString& text, const QString& path) {
    const QByteArray bytes = text.toUtf8();
    return orv::WriteFileAtomically(orv::QStringToPath(path),
                               std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()));
}

// ---------------------------------------------------------------------------------------------
// The pages

namespace {

// `caption`: "Compile an Installable Cursor Library - Step <step> of 5" with the page's markup.
DialogTemplate StepTemplate(int id, int step, const char* caption, std::vector<ControlTemplate> controls) {
    DialogTemplate tpl{id, caption, 280, 200, std::move(controls), WS_EX_CONTEXTHELP};
    // The last page's default button is wider, for its bold "Go and Compile!".
    const bool last = step == kStepCount;
    // Page 1 has no Back button, which keeps the step in RunCompileWizard from falling below 1.
    if (step > 1) tpl.controls.push_back(PushButton(kBack, " << Previous ", last ? 108 : 120, 180, 50, 15));
    // Both widths end at 228 (174 + 54 and 162 + 66), leaving the gap before Cancel unchanged;
    // Back moves left by the same 12 units on the last page.
    tpl.controls.push_back(DefPushButton(kNext, last ? "Go and Compile!" : "Next >>", last ? 162 : 174, 180, last ? 66 : 54, 15));
    tpl.controls.push_back(PushButton(IDCANCEL, " Cancel ", 232, 180, 42, 15));
    return tpl;
}

// Built on first use and kept for the life of the program, as are the other page templates. The
// control ids must match those in the page's class, here 5328, 5447 and 5044 in
// CDialCompilePackage.
const DialogTemplate& PackageTemplate() {
    static const DialogTemplate tpl = StepTemplate(
        1254, 1,
        "Compile an Installable Cursor Library - Step 1 of 5/l:COMPILEEXE/d:1/t:Installation Package",
        {LText(-1,
               "You are about to create an installable cursor library. This is the most convenient and "
               "user-friendly way to distribute your cursors.",
               12, 36, 256, 18),
         LText(-1,
               "The Cursor Library will be compressed and included in an install program. The resulting package "
               "will be smaller than the original library file.",
               12, 58, 256, 18),
         LText(-1,
               "Specify the name of the install procedure executable file (usually Install.exe). Do not specify "
               "the EXE extension.",
               12, 82, 256, 18),
         LText(-1, "Filename:", 12, 104, 40, 10), EditText(5328, 56, 102, 120, 13), LText(-1, ".EXE", 180, 104, 30, 10),
         LText(-1,
               "Specify the location where you want to create the installation package (if you specify a new "
               "folder, it will be created):",
               12, 124, 256, 18),
         LText(-1, "Location:", 12, 148, 40, 10), EditText(5447, 56, 146, 190, 13), PushButton(5044, "...", 250, 146, 18, 13)});
    return tpl;
}

const DialogTemplate& LibraryInfoTemplate() {
    static const DialogTemplate tpl = StepTemplate(
        1255, 2,
        "Compile an Installable Cursor Library - Step 2 of 5/l:COMPILEEXE/d:1/t:Cursor Library Information",
        {LText(-1,
               "You can personalize your Cursor Library below. This information will be displayed in About and "
               "Installation screens. ",
               12, 36, 256, 18),
         LText(-1, "Title:", 12, 60, 60, 10), EditText(5757, 76, 58, 192, 13),
         LText(-1, "Copyright:", 12, 76, 60, 10), EditText(5177, 76, 74, 192, 13),
         LText(-1, "Author:", 12, 92, 60, 10), EditText(5029, 76, 90, 192, 13),
         LText(-1, "Web Site:", 12, 108, 60, 10), EditText(5804, 76, 106, 192, 13),
         LText(-1, "About box Comment:", 12, 124, 60, 18),
         EditText(5166, 76, 122, 192, 50, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL)});
    return tpl;
}

// Pages 3 and 4 share their edit and button ids, so one class can serve both. The check box id
// differs, and so does the Load Default button, which exists where `withDefault` is set.
std::vector<ControlTemplate> TextPageControls(const char* intro, int check, const char* checkText, bool withDefault) {
    std::vector<ControlTemplate> c{
        LText(-1, intro, 12, 36, 256, 26),
        AutoCheckBox(check, checkText, 12, 64, 200, 10),
        EditText(5747, 12, 78, 256, 78, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL),
        PushButton(5446, "Load...", 12, 160, 50, 14),
        PushButton(5621, "Save...", 66, 160, 50, 14),
    };
    if (withDefault) c.push_back(PushButton(5240, "Load Default", 120, 160, 60, 14));
    return c;
}

const DialogTemplate& InfoTextTemplate() {
    static const DialogTemplate tpl = StepTemplate(
        1256, 3,
        "Compile an Installable Cursor Library - Step 3 of 5/l:COMPILEEXE/d:1/t:Information Text",
        TextPageControls("You can specify an Information text that will be displayed during the installation. Using "
                         "this text you can fully describe the library contents and/or provide info about you or your "
                         "organization.",
                         5111, "Display an Information Text", false));
    return tpl;
}

const DialogTemplate& AgreementTemplate() {
    static const DialogTemplate tpl = StepTemplate(
        1257, 4,
        "Compile an Installable Cursor Library - Step 4 of 5/l:COMPILEEXE/d:1/t:User License Agreement",
        TextPageControls("You can specify a User License Agreement text that will be displayed before the installation "
                         "starts. The user must agree with this agreement to proceed with the installation.",
                         5107, "Add a User License Agreement", true));
    return tpl;
}

// The edit is read-only because its text is derived from the other pages; a change has to be made
// by going back to them.
const DialogTemplate& ReadyTemplate() {
    static const DialogTemplate tpl = StepTemplate(
        1259, 5,
        "Compile an Installable Cursor Library - Step 5 of 5/l:COMPILEEXE/d:1/t:Ready to Compile",
        {LText(-1, "Compilation Summary:", 12, 36, 200, 10),
         EditText(5288, 12, 48, 256, 84, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL),
         LText(5721, "IMAGE|copyright|1", 12, 138, 24, 24),
         // Two lines in bold, above the button.
         LText(-1, "@Do you hold copyright on the cursors you have included in the Library?", 40, 137, 228, 18),
         PushButton(32977, "More Info About Copyright..", 40, 158, 110, 14)});
    return tpl;
}

// Not made with StepTemplate, because it is a plain information box opened over the last page and
// needs no wizard buttons.
const DialogTemplate& CopyrightInfoTemplate() {
    static const DialogTemplate tpl{
        1266,
        "More Information about Copyright/d:1",
        260,
        170,
        {LText(5721, "IMAGE|copyright|1", 12, 12, 24, 24),
         LText(-1,
               "The installation package you compile may be redistributed freely, without royalties for the "
               "installer code it contains.",
               44, 12, 204, 26),
         LText(-1,
               "This does not extend to the cursors: they remain the intellectual property of their authors.", 44,
               42, 204, 26),
         LText(-1,
               "You must therefore hold the copyright of every cursor you put into the package.", 44, 72, 204, 26),
         LText(-1,
               "The maker accepts no liability for damages caused by the use of the compilation.", 44, 102, 204, 26),
         DefPushButton(IDOK, "OK", 104, 146, 50, 15)}};
    return tpl;
}

// A page: Next and Back take the page's data back and end it with their id; Cancel ends it.
class CDialCompileStep : public CVtDialog {
public:
    CDialCompileStep(const DialogTemplate& tpl, QWidget* parent) : CVtDialog(tpl, parent) {}

protected:
    void OnCommand(int id, int code, QWidget* control) override {
        if (id == kNext || id == kBack) {
            // UpdateData(true) runs the page's DoDataExchange. If a value is refused, the page
            // stays open, and this holds for Back as well as Next.
            if (UpdateData(true)) EndDialog(id);
            return;
        }
        CVtDialog::OnCommand(id, code, control);
    }
};

// Page 1: the file name and location. Its values are checked by CheckPackagePage after the page
// has closed, not by the page itself.
class CDialCompilePackage : public CDialCompileStep {
public:
    CDialCompilePackage(CompileWizardValues& v, QWidget* parent) : CDialCompileStep(PackageTemplate(), parent), m_v(v) {
        // Pairs of control id and help id, ended by a pair of zeros; a new control's pair must go
        // before that end.
        static const uint32_t help[] = {5328, 1034, 5447, 1035, 5044, 1036, 0, 0};
        SetHelpIds(help);
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CVtDialog::DoDataExchange(pDX);
        DDX_Text(pDX, 5447, m_v.location);
        DDX_Text(pDX, 5328, m_v.fileName);
    }
    void OnCommand(int id, int code, QWidget* control) override {
        if (id != 5044) return CDialCompileStep::OnCommand(id, code, control);
        // The chooser gets what the field shows now, which may differ from m_v.location until Next
        // is pressed.
        const QString folder = LibraryPrompts().ChooseFolder(AppText(55157), GetDlgItemText(5447));
        // An empty answer means no folder was chosen, and the typed location stays as it is.
        if (folder.isEmpty()) return;
        SetDlgItemText(5447, folder);
        GotoDlgCtrl(GetDlgItem(5447));
    }

private:
    CompileWizardValues& m_v;
};

class CDialCompileLibraryInfo : public CDialCompileStep {
public:
    CDialCompileLibraryInfo(CompileWizardValues& v, QWidget* parent)
        : CDialCompileStep(LibraryInfoTemplate(), parent), m_v(v) {
        static const uint32_t help[] = {5757, 1038, 5177, 1039, 5029, 1040, 5804, 1041, 5166, 1042, 0, 0};
        SetHelpIds(help);
    }

protected:
    // Each length check directly follows the exchange of its own field, because it tests the value
    // just taken from the control. A text over its limit keeps the page open.
    void DoDataExchange(CDataExchange* pDX) override {
        CVtDialog::DoDataExchange(pDX);
        DDX_Text(pDX, 5757, m_v.title);
        DDV_MaxChars(pDX, m_v.title, 80);
        DDX_Text(pDX, 5177, m_v.copyright);
        DDV_MaxChars(pDX, m_v.copyright, 128);
        DDX_Text(pDX, 5029, m_v.author);
        DDV_MaxChars(pDX, m_v.author, 128);
        DDX_Text(pDX, 5804, m_v.web);
        DDV_MaxChars(pDX, m_v.web, 256);
        DDX_Text(pDX, 5166, m_v.comment);
        DDV_MaxChars(pDX, m_v.comment, 1024);
    }
    // Ctrl+Enter in the comment goes on; Enter alone makes a new line there.
    bool PreTranslateMessage(QWidget* focus, QKeyEvent* event) override {
        // Key_Return is the main key and Key_Enter the one on the keypad; both count.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & Qt::ControlModifier) && focus == GetDlgItem(5166)) {
            // Goes through OnCommand like a click on Next, so the length checks run before the
            // page ends.
            OnCommand(kNext, 0, nullptr);
            return true;
        }
        return CVtDialog::PreTranslateMessage(focus, event);
    }

private:
    CompileWizardValues& m_v;
};

// Pages 3 and 4: a flag that enables a text, which loads from and saves to text files.
class CDialCompileTextPage : public CDialCompileStep {
public:
    // `flag` and `text` are kept as references into the wizard's values, which must outlive the
    // page. `agreement` selects the help ids, the remembered folder, the prompts and the Load
    // Default command.
    CDialCompileTextPage(const DialogTemplate& tpl, int check, int& flag, QString& text, bool agreement, QWidget* parent)
        : CDialCompileStep(tpl, parent), m_nCheck(check), m_flag(flag), m_text(text), m_bAgreement(agreement) {
        static const uint32_t infoHelp[] = {5111, 1043, 5747, 1044, 5446, 1045, 5621, 1046, 0, 0};
        static const uint32_t eulaHelp[] = {5107, 1047, 5747, 1048, 5446, 1049, 5621, 1050, 5240, 1051, 0, 0};
        SetHelpIds(agreement ? eulaHelp : infoHelp);
    }
    // The page shown again after its empty text was refused opens on the text.
    bool m_bFocusText = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CVtDialog::DoDataExchange(pDX);
        DDX_Check(pDX, m_nCheck, m_flag);
        DDX_Text(pDX, 5747, m_text);
    }
    bool OnInitDialog() override {
        // The base call comes first, since the steps below need the dialog's controls and the
        // state of the check box.
        const bool result = CVtDialog::OnInitDialog();
        // What the user types or pastes stops at the limit Load... keeps.
        LimitEditText(GetDlgItem(5747), kTextLimit);
        UpdateEnabling();
        if (!m_bFocusText) return result;
        // Cleared at once so the request counts for one showing. The false below follows the MFC
        // convention for a dialog that has set the focus itself.
        m_bFocusText = false;
        GotoDlgCtrl(GetDlgItem(5747));
        return false;
    }
    void OnCommand(int id, int code, QWidget* control) override {
        if (id == m_nCheck) {
            // The base class handles the click first; UpdateEnabling then reads the box and
            // matches the other controls to it.
            CVtDialog::OnCommand(id, code, control);
            UpdateEnabling();
        } else if (id == 5446) {
            OnLoadText();
        } else if (id == 5621) {
            OnSaveText();
        } else if (id == 5240 && m_bAgreement) {
            OnDefaultText();
        } else {
            CDialCompileStep::OnCommand(id, code, control);
        }
    }

private:
    void UpdateEnabling() {
        const bool on = IsDlgButtonChecked(m_nCheck) != 0;
        // Page 3 has no Load Default button, so 5240 may be absent there and is skipped.
        for (const int id : {5747, 5446, 5621, 5240})
            if (GetDlgItem(id)) EnableCtrlById(id, on);
    }
    // Each page remembers its own folder, and Load... and Save... on that page share it.
    QString FolderKey() const {
        return m_bAgreement ? QStringLiteral("CurrentOpenEulaDirectory") : QStringLiteral("CurrentOpenReadmeDirectory");
    }
    void RememberFolder(const QString& path) {
        GetAppProfile().WriteProfileString(kFolders, FolderKey(), QFileInfo(path).absolutePath());
    }
    // Changes the edit alone; the wizard's value follows when Next or Back exchanges the page's
    // data.
    void PutText(const QString& text) {
        SetDlgItemText(5747, text);
        GotoDlgCtrl(GetDlgItem(5747));
        // The caret at the start and nothing selected: the next key does not replace the text.
        if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(5747))) edit->moveCursor(QTextCursor::Start);
    }
    void OnLoadText() {
        const QStringList files =
            Prompts().OpenFiles(AppText(m_bAgreement ? 55632 : 55634), FolderValue(FolderKey()), AppText(55910));
        if (files.isEmpty()) return;
        // Remembered before the file is read, so a failed load still reopens the chooser in the
        // folder the user picked.
        RememberFolder(files.front());
        const LoadedText loaded = LoadTextFileIntoEdit(files.front(), kTextLimit);
        const std::string name = orv::ToStdString(QFileInfo(files.front()).fileName());
        if (loaded.error != 0 || loaded.notText) {
            // The typed text stays: a file that cannot be read replaces nothing.
            const QString cause = loaded.notText ? QStringLiteral("it is not a text file") : CauseWords(loaded.error);
            Prompts().Message(AppFormat(kMsgTextNotRead, {QString::fromStdString(name), cause}), MB_ICONHAND);
            GotoDlgCtrl(GetDlgItem(5747));
            return;
        }
        // The page holds no more than its limit: what it shows is what the message counts.
        QString text = loaded.text.left(kTextLimit);
        // The cut at 32768 units can fall between the two halves of a character beyond the basic
        // plane. Dropping the lone first half leaves 32767 units and no broken character.
        if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
        PutText(text);
        // Covers both places where text can be lost: in the loader, and in the trim just above.
        if (loaded.cut || text.size() < loaded.text.size())
            Prompts().Message(AppFormat(kMsgTextCut, {QString::number(text.size()), QString::fromStdString(name),
                                                      QString::number(kTextLimit)}),
                              MB_ICONEXCLAMATION);
    }
    void OnSaveText() {
        // `path` goes in as a proposal, a "*.txt" pattern in the remembered folder, and comes back
        // as the file chosen.
        QString path = QDir(FolderValue(FolderKey())).filePath(QStringLiteral("*.txt"));
        if (!LibraryPrompts().SaveTextFileName(path, AppText(m_bAgreement ? 55767 : 55768), AppText(55910),
                                             QStringLiteral("txt")))
            return;
        RememberFolder(path);
        // Both error records are cleared before the save, so whatever they hold afterwards belongs
        // to it.
        orv::ClearFileError();
        errno = 0;
        // Saves what the edit shows now, including typing that has not yet reached m_text.
        if (SaveEditToTextFile(GetDlgItemText(5747), path)) return;
        // errno is copied before any other call can change it. It is the fallback, used when the
        // save left no note of its own.
        const int error = errno ? errno : EIO;
        // In the save's own words: a folder or a read-only file found at the name is said as such.
        const orv::FileErrorNote note = orv::LastFileError();
        const QString cause = note.error ? QString::fromStdString(orv::FileRefusalWords(note)) : CauseWords(error);
        orv::ClearFileError();  // said here, with the file named
        Prompts().Message(AppFormat(kMsgTextNotWritten, {QFileInfo(path).fileName(), cause}), MB_ICONHAND);
        GotoDlgCtrl(GetDlgItem(5747));
    }
    void OnDefaultText() {
        // The question is asked when there is text to lose; an empty edit takes the default
        // agreement straight away.
        if (!GetDlgItemText(5747).isEmpty() &&
            Prompts().Message(AppText(55756), MB_YESNO | MB_ICONQUESTION) != kIdYes)
            return;
        PutText(DefaultAgreement());
    }

    int m_nCheck;
    int& m_flag;
    QString& m_text;
    bool m_bAgreement;
};

class CDialCompileReady : public CDialCompileStep {
public:
    CDialCompileReady(QString& summary, QWidget* parent) : CDialCompileStep(ReadyTemplate(), parent), m_summary(summary) {
        static const uint32_t help[] = {5288, 1056, 32977, 1057, 0, 0};
        SetHelpIds(help);
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CVtDialog::DoDataExchange(pDX);
        DDX_Text(pDX, 5288, m_summary);
    }
    void OnCommand(int id, int code, QWidget* control) override {
        if (id != 32977) return CDialCompileStep::OnCommand(id, code, control);
        CVtDialog info(CopyrightInfoTemplate(), this);
        info.DoModal();
    }

private:
    QString& m_summary;
};

void ErrorMessage(const QString& text) { Prompts().Message(text, MB_ICONHAND); }

// The location folder with every missing parent; one that cannot be made is said with its cause.
bool MakeLocationFolder(const QString& location) {
    // Cleared so that the cause named below comes from this attempt. An existing folder succeeds
    // without anything being created.
    errno = 0;
    if (DirectoryExists(orv::ToStdString(location)) || CreateFolderPath(orv::ToStdString(location))) return true;
    // A part of the path that is a file leaves no errno: it is not a folder.
    const int error = errno ? errno : ENOTDIR;
    ErrorMessage(AppFormat(55096, {location}) + QStringLiteral("\n\n") + CauseWords(error) + QLatin1Char('.'));
    return false;
}

// A location taken relative to the program's working folder would put the package where the
// user never looked: only a whole path is taken, and a refusal says so.
bool CheckLocationIsWhole(const QString& location) {
    if (QDir::isAbsolutePath(location)) return true;
    ErrorMessage(QStringLiteral("The Location \"%1\" is not a whole folder path. Specify the full path of the folder "
                                "(%2 for example), or choose it with the \"...\" button.")
                     .arg(location, DocumentsFolder()));
    return false;
}

// A folder (or anything but a file: a pipe, a device) where the package goes, said as what it is.
bool RefuseNoFileInPackagePlace(const QString& package) {
    const QFileInfo there(package);
    // False means nothing is in the way: the name is free, or a regular file is there, which the
    // overwrite question deals with.
    if (!there.exists() || there.isFile()) return false;
    const std::string what = orv::UnreadableFileWords(orv::QStringToPath(package), UINT64_MAX);
    ErrorMessage(QStringLiteral("\"%1\" cannot be replaced by the package: %2. Specify another Install Filename or "
                                "Location.")
                     .arg(package, QString::fromStdString(what)));
    return true;
}

// Page 1's checks after Next; false sends the user back to page 1. `target` keeps the package
// file as page 1's question showed it (or found none): one changed while it was open is asked
// about again.
bool CheckPackagePage(CompileWizardValues& v, COverwriteTarget& target) {
    // The trimmed values are stored in `v`, so they are what the user sees if the page is shown
    // again.
    v.fileName = v.fileName.trimmed();
    v.location = v.location.trimmed();
    if (v.fileName.isEmpty()) {
        ErrorMessage(AppText(55095));
        return false;
    }
    if (v.location.isEmpty()) {
        ErrorMessage(AppText(55100));
        return false;
    }
    if (!CheckLocationIsWhole(v.location)) return false;
    // The package goes into the location itself: a name with a folder in it would put it elsewhere,
    // and one beginning with a dot would make a hidden package (with no name before ".exe" at worst).
    if (CompilePackagePath(v.location, v.fileName).isEmpty()) {
        // Picks the wording for a refused name: "sub/Install" and ".." are said to name a folder,
        // while ".Install" is said to begin with a dot.
        const bool folder = v.fileName.contains(QLatin1Char('/')) || v.fileName == QLatin1String(".") ||
                            v.fileName == QLatin1String("..");
        ErrorMessage((folder ? QStringLiteral("The Install Filename \"%1\" names a folder. Specify a file name only "
                                              "(Install.exe for example).")
                             : QStringLiteral("The Install Filename \"%1\" begins with a dot: the package would be a "
                                              "hidden file. Specify a file name only (Install.exe for example)."))
                         .arg(v.fileName));
        return false;
    }
    // From here on the questions, the summary and the stored value show the location without its
    // trailing slash.
    v.location = TrimPackageLocation(v.location);
    // Yes makes the folder now: one that cannot be made is said on this page, not after the others.
    if (!DirectoryExists(orv::ToStdString(v.location)) &&
        (Prompts().Message(AppFormat(55101, {v.location}), MB_YESNO | MB_ICONQUESTION) != kIdYes ||
         !MakeLocationFolder(v.location)))
        return false;
    // A new target replaces the one from an earlier visit to page 1, so an old answer is not
    // carried over to another file name. Something that is not a file is refused before the
    // overwrite question is asked.
    target = COverwriteTarget(CompilePackagePath(v.location, v.fileName));
    return !RefuseNoFileInPackagePlace(target.Path()) && target.Settle(AskOverwriteProgramFile) == TargetAnswer::write;
}

// At "Go and Compile!": a package file that appeared or changed since page 1 is asked about
// again (No sends the user back to page 1); one made read-only meanwhile, or a folder put in its
// place, is refused.
bool ConfirmPackageAgain(COverwriteTarget& target) {
    // The path is the one fixed on page 1. Later pages do not change the location or file name, so
    // PrepareDestination tests the same file.
    return !RefuseNoFileInPackagePlace(target.Path()) && target.Confirm(AskOverwriteProgramFile) == TargetAnswer::write;
}

// The destination after "Go and Compile!": the folder made, and a test file created beside the
// package's name, where the compilation writes it; false sends the user back to page 1. An old
// package stays until the new one is complete and takes its place.
bool PrepareDestination(const CompileWizardValues& v) {
    // The folder was settled on page 1, but it may have gone while the other pages were open, so
    // it is checked and made again.
    if (!CheckLocationIsWhole(v.location)) return false;
    if (!MakeLocationFolder(v.location)) return false;
    const QString package = CompilePackagePath(v.location, v.fileName);
    // Bound to the package's name itself, to tell a folder standing there from an old package that
    // may be replaced.
    const QFileInfo existing(package);
    orv::ClearFileError();
    const orv::AtomicSaveFile test(orv::QStringToPath(package));  // removed again with the object
    // Two separate failures: no test file could be created beside the package, or the name is held
    // by something that is not a file. The second needs its own check, because the test file may
    // open even so.
    if (!test.IsOpen() || (existing.exists() && !existing.isFile())) {
        // The recorded cause is used when the test file failed to open and left one; otherwise the
        // message says the name is a folder. It is read before the record is cleared below.
        const int error = !test.IsOpen() && orv::LastFileError().error ? orv::LastFileError().error : EISDIR;
        orv::ClearFileError();
        ErrorMessage(AppFormat(55097, {package}) + QStringLiteral("\n\n") + CauseWords(error) + QLatin1Char('.'));
        return false;
    }
    return true;
}

}  // namespace

// Returns true once the compilation dialog has been shown, whatever came of the compilation. False
// means there was nothing to compile or the user cancelled.
bool RunCompileWizard(QWidget* parent, const QString& titleSource, const std::vector<CIconGroup*>& cursors) {
    if (cursors.empty()) {
        Prompts().Message(QStringLiteral("There is no cursor to compile."), MB_ICONASTERISK);
        return false;
    }
    // Declared before the pages, which hold references to it and to `summary`, so it outlives
    // them.
    CompileWizardValues v = LoadCompileWizardValues(GetAppProfile());
    v.title = CompileWizardTitle(titleSource);
    QString summary;
    // The page objects are made once and shown as often as needed; moving between pages makes no
    // new ones.
    CDialCompilePackage package(v, parent);
    CDialCompileLibraryInfo info(v, parent);
    CDialCompileTextPage infoText(InfoTextTemplate(), 5111, v.showInfo, v.info, false, parent);
    CDialCompileTextPage agreement(AgreementTemplate(), 5107, v.showEula, v.eula, true, parent);
    CDialCompileReady ready(summary, parent);

    int step = 1;
    COverwriteTarget target;
    for (;;) {
        int result = IDCANCEL;
        switch (step) {
            case 1:
                result = package.DoModal();
                // `continue` inside the switch restarts the loop with `step` unchanged, which
                // shows the same page again. The failed checks below work in the same way.
                if (result == kNext && !CheckPackagePage(v, target)) continue;
                break;
            case 2:
                result = info.DoModal();
                if (result == kNext) {
                    // A title of spaces alone becomes empty and is refused; the trimmed form is
                    // what gets compiled.
                    v.title = v.title.trimmed();
                    if (v.title.isEmpty()) {
                        ErrorMessage(AppText(55103));
                        continue;
                    }
                }
                break;
            case 3:
                result = infoText.DoModal();
                if (result == kNext && v.showInfo && v.info.isEmpty()) {
                    ErrorMessage(AppText(55107));
                    // Set after the message and before the page is shown again, where OnInitDialog
                    // uses it up.
                    infoText.m_bFocusText = true;
                    continue;
                }
                break;
            case 4:
                result = agreement.DoModal();
                break;
            default:
                // Rebuilt each time the page is reached, so changes made after going back show up
                // in it.
                summary = BuildCompileSummary(v);
                result = ready.DoModal();
                if (result == kNext) {
                    // The overwrite question comes first, and the folder and test file follow only
                    // if it is passed. Either failure leads to page 1, where the name and location
                    // can be changed.
                    if (!ConfirmPackageAgain(target) || !PrepareDestination(v)) {
                        step = 1;
                        continue;
                    }
                    // Stored before the compilation runs, so the entries are kept for the next
                    // time even if it fails.
                    StoreCompileWizardValues(GetAppProfile(), v);
                    CDialCompilation compilation(parent);
                    // Points at the caller's list without copying it; DoModal returns before the
                    // caller can let the list go.
                    compilation.m_job.cursors = &cursors;
                    compilation.DoModal();
                    return true;
                }
                break;
        }
        // Next on the last page has returned or restarted the loop before this point, and page 1
        // offers no Back, so `step` stays between 1 and 5. Any other result closes the wizard
        // without storing its values.
        if (result == kNext) ++step;
        else if (result == kBack) --step;
        else return false;
    }
}

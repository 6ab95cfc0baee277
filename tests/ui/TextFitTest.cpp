// Every static, check-box and radio text of every dialog template fits its control at the
// default font: the templates are read from the sources, each control is built and subclassed
// by the toolkit as its dialog builds it, and its text is measured as the control paints it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QFontMetrics>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>

#include "common/TestSupport.h"
#include "UiTestSupport.h"
#include "ui/UiFonts.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// Three steps up from the path of "x": the first drops the file name, the other two leave the
// folder DataFile looks in and the one above it. The sources are then expected under "/src" of the
// result.
QString SourceRoot() {
    return QString::fromStdString(orvtest::DataFile("x").parent_path().parent_path().parent_path().string());
}

// The text of adjacent C++ string literals, escapes resolved.
std::string Unescape(const QString& literals) {
    // Quotes switch between inside and outside a literal, and whatever lies outside is dropped, so
    // "ab" "cd" on two source lines comes out as abcd. Escapes other than n, t, x and u yield the
    // character after the backslash, which covers \" and \\.
    std::string out;
    const QByteArray bytes = literals.toUtf8();
    bool inside = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (!inside) {
            if (c == '"') inside = true;
            continue;
        }
        if (c == '"') {
            inside = false;
            continue;
        }
        if (c != '\\' || i + 1 >= bytes.size()) {
            out += c;
            continue;
        }
        const char e = bytes[++i];
        if (e == 'n') out += '\n';
        else if (e == 't') out += '\t';
        else if (e == 'x' && i + 2 < bytes.size()) {
            // Exactly two hex digits are read, so \x41 gives the byte 0x41. The index ends on the
            // last digit and the loop's own step moves past it.
            out += static_cast<char>(bytes.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else if (e == 'u' && i + 4 < bytes.size()) {
            const QString ch(QChar(static_cast<char16_t>(bytes.mid(i + 1, 4).toInt(nullptr, 16))));
            out += ch.toUtf8().toStdString();
            i += 4;
        } else out += e;
    }
    return out;
}

// One control call found in the sources, with the place it came from for the failure message and
// the template it belongs to, so that the test can rebuild it among its neighbours.
struct ParsedControl {
    std::string where;
    int group = 0;  // controls of one template share a group
    bool noId = false;
    ControlTemplate tpl;
    std::string text;  // owns tpl.text
};

std::vector<ParsedControl> ParseTemplates() {
    std::vector<ParsedControl> out;
    // Captures are 1 the maker, 2 the id, 3 one or more adjacent literals, 4 to 7 the position and
    // size, 8 the optional style. Position and size must be plain digits: a call that computes
    // them, or whose id holds a comma or a parenthesis, does not match and is not measured.
    const QRegularExpression call(QStringLiteral(
        R"re(\b(LText|CText|RText|AutoCheckBox|AutoRadioButton)\(\s*([^,()]+),\s*((?:"(?:[^"\\]|\\.)*"\s*)+),\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([^()]*))?\))re"));
    const QRegularExpression startOfTemplate(QStringLiteral(R"re(\bDialogTemplate\b|\w+Template\()re"));
    int group = 0;
    const QString root = SourceRoot() + QStringLiteral("/src");
    QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        // A template starts at each DialogTemplate or template-making call.
        std::vector<qsizetype> starts;
        for (auto m = startOfTemplate.globalMatch(text); m.hasNext();) starts.push_back(m.next().capturedStart());
        ++group;
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            ParsedControl pc;
            // The group is the file's base number plus the count of template starts at or before
            // the call. With a base of 1 and starts at offsets 100 and 500, a call at 120 gets
            // group 2 and one at 600 gets group 3. Calls come in file order, so the controls of a
            // group stay next to each other in the result, which the test relies on.
            pc.group = group + static_cast<int>(std::upper_bound(starts.begin(), starts.end(), match.capturedStart()) -
                                                starts.begin());
            // The line number is the count of line breaks before the call plus one.
            pc.where = file.mid(root.size() + 1).toStdString() + " line " +
                       std::to_string(text.left(match.capturedStart()).count(u'\n') + 1);
            pc.text = Unescape(match.captured(3));
            pc.noId = match.captured(2).trimmed() == QStringLiteral("-1");
            const QString kind = match.captured(1);
            const QString extra = match.captured(8);
            // Of the extra styles only SS_NOPREFIX is carried over, because it decides whether an
            // ampersand is drawn or marks a mnemonic, and so changes the measured width.
            uint32_t style = 0;
            if (extra.contains(QStringLiteral("SS_NOPREFIX"))) style |= SS_NOPREFIX;
            const int x = match.captured(4).toInt(), y = match.captured(5).toInt();
            const int cx = match.captured(6).toInt(), cy = match.captured(7).toInt();
            // Id 1000 and the empty text are only fillers: the text pointer is set at the end of
            // this function and the id when the test builds its dialog.
            if (kind == QStringLiteral("LText")) pc.tpl = LText(1000, "", x, y, cx, cy, style);
            else if (kind == QStringLiteral("CText")) pc.tpl = CText(1000, "", x, y, cx, cy, style);
            else if (kind == QStringLiteral("RText")) pc.tpl = RText(1000, "", x, y, cx, cy, style);
            else if (kind == QStringLiteral("AutoCheckBox")) pc.tpl = AutoCheckBox(1000, "", x, y, cx, cy);
            else pc.tpl = AutoRadioButton(1000, "", x, y, cx, cy);
            out.push_back(std::move(pc));
        }
        // Steps past each number this file may have used, so that controls of two files never land
        // in one group.
        group += static_cast<int>(starts.size()) + 1;
    }
    // The text pointers are taken only once the vector has stopped growing. A short std::string
    // keeps its characters inside the object, so a pointer taken earlier would dangle after a
    // reallocation moved the element.
    for (ParsedControl& pc : out) pc.tpl.text = pc.text.c_str();
    return out;
}

// Such texts are not painted as written, so measuring them would say nothing: "Saved %d items"
// gets its number later, and a blank text has nothing to fit. The prefixes and VTPROGRESS match in
// either case.
bool IsMarkupOrPlaceholder(const QString& text) {
    for (const char* prefix : {"IMAGE|", "URL|", "HELP|"})
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return true;
    return text.compare(QStringLiteral("VTPROGRESS"), Qt::CaseInsensitive) == 0 || text.contains(u'<') ||
           text.contains(QStringLiteral("%s")) || text.contains(QStringLiteral("%d")) || text.trimmed().isEmpty();
}

// How much a text overflows its control as the toolkit paints it (0 when it fits), in pixels.
QString Overflow(QWidget* w) {
    const QString text = WindowText(w);
    const QRect r = w->rect();
    if (qobject_cast<QAbstractButton*>(w)) {
        // The cell, its gap, then the text on one line (the check box in the dialog font).
        const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
        const QFont font = radio ? w->font() : GetUiFont(UiFont::Dialog);
        // 18 pixels stand for the cell and its gap. A text 70 pixels wide therefore needs 88,
        // which fits a control of 90 and fails in one of 80.
        const int need = 18 + QFontMetrics(font).boundingRect(QRect(0, 0, 100, 16),
                                                               Qt::TextSingleLine | Qt::TextShowMnemonic, text).width();
        if (need > r.width()) return QStringLiteral("needs %1 of %2 pixels").arg(need).arg(r.width());
        return {};
    }
    // The text is laid out in the control's own width but with 10000 pixels of height, so the
    // result tells the height it really needs. The width is compared as well, since a word that
    // cannot be broken may still stick out sideways.
    const QRect used = QFontMetrics(w->font()).boundingRect(QRect(0, 0, r.width(), 10000),
                                                           StaticTextFlags(CtrlStyle(w)), text);
    if (used.width() > r.width() || used.height() > r.height())
        return QStringLiteral("needs %1 x %2 of %3 x %4 pixels").arg(used.width()).arg(used.height())
            .arg(r.width()).arg(r.height());
    return {};
}

TEST(TextFit, EveryTemplateTextFitsItsControlAtTheDefaultFont) {
    const std::vector<ParsedControl> controls = ParseTemplates();
    // A wrong source path or a pattern that no longer matches would leave nothing to check and let
    // the test pass; this floor makes it fail instead.
    ASSERT_GT(controls.size(), 300u) << "the templates were not found under " << SourceRoot().toStdString();
    int checked = 0;
    for (size_t first = 0; first < controls.size();) {
        // One dialog per template, with its neighbours, so that a control grows only into free space.
        size_t end = first;
        DialogTemplate tpl{9000, "Fit", 0, 0, {}};
        std::vector<const ParsedControl*> members;
        for (; end < controls.size() && controls[end].group == controls[first].group; ++end) {
            // The copy still points at the text held in `controls`, which outlives the dialog.
            ControlTemplate t = controls[end].tpl;
            // Statics of id -1 stay plain labels; the others become the toolkit's controls.
            t.id = controls[end].noId ? -1 : 1000 + static_cast<int>(members.size());
            // The dialog grows to hold its outermost control plus 8 units: a control at x 10 with
            // a width of 60 asks for 78.
            tpl.cx = std::max(tpl.cx, t.x + t.cx + 8);
            tpl.cy = std::max(tpl.cy, t.y + t.cy + 8);
            tpl.controls.push_back(t);
            members.push_back(&controls[end]);
        }
        first = end;
        uitest::RecordingDialog dlg(tpl);
        dlg.Create();
        for (size_t i = 0; i < members.size(); ++i) {
            const ParsedControl& pc = *members[i];
            // A skipped text is only left unmeasured. Its control stays in the dialog, takes up
            // its space, and keeps index `i` in step with DialogControls.
            if (IsMarkupOrPlaceholder(QString::fromUtf8(pc.text.c_str()))) continue;
            QWidget* w = DialogControls(&dlg).at(i);
            ASSERT_NE(w, nullptr) << pc.where;
            ++checked;
            const QString overflow = Overflow(w);
            EXPECT_TRUE(overflow.isEmpty()) << pc.where << ": \"" << pc.text << "\" " << overflow.toStdString();
        }
        dlg.DestroyWindow();
    }
    // Counts only the texts really measured, so a skip rule that grew too broad would show here
    // even though the first floor holds.
    EXPECT_GT(checked, 300);
}

}  // namespace

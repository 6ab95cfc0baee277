/*
 * Asks whether news headlines may be fetched automatically and records the answer.
 * RunRssNewsConfigure raises a global flag while the modal dialog is up, then turns the dialog's
 * result into two settings: whether the update is on, and that the question was answered.
 */
#include "network/RssNewsDialog.h"

#include "settings/AppSettings.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

bool g_bRssNewsDialogOpen = false;

namespace {

// Yes and No carry the ids IDOK and IDCANCEL, so RunRssNewsConfigure can tell them apart by the
// dialog's result alone.
const DialogTemplate& RssNewsTemplate() {
    static const DialogTemplate tpl{
        1527,
        "RSS News from Vantrel Software are Available - Automatic Updating",
        280,
        150,
        {
            LText(5721, "IMAGE|internet_lock|1", 7, 7, 40, 40),
            LText(-1,
                  "Vantrel Software publishes short news headlines: new versions, tips and free cursor "
                  "collections. Orvanet can fetch them in the background now and then, and the news "
                  "button shows when there is something new.",
                  56, 8, 216, 36),
            LText(-1, "Only the headline file is downloaded; nothing about you or your computer is sent.", 56, 48, 216, 18),
            LText(-1, "@Do you want to enable the RSS News Automatic Updating now?", 56, 70, 216, 18),
            LText(5811, "HELP|Using the news reader|using_the_built-in_rss_news_reader.htm", 56, 92, 216, 9),
            LText(5812, "HELP|Privacy policy|Privacy_Policy.htm", 56, 104, 216, 9),
            DefPushButton(IDOK, "Yes", 150, 128, 58, 15),
            PushButton(IDCANCEL, "No", 214, 128, 58, 15),
        }};
    return tpl;
}

}  // namespace

CDialRssNews::CDialRssNews(QWidget* parent) : CVtDialog(RssNewsTemplate(), parent) {}

bool RunRssNewsConfigure(QWidget* parent) {
    g_bRssNewsDialogOpen = true;
    CDialRssNews dlg(parent);
    const int answer = dlg.DoModal();
    g_bRssNewsDialogOpen = false;
    // Any result but IDOK counts as No, and the next line still marks the question as answered.
    g_settings.RssNewsEnabled = answer == IDOK ? 1 : 0;
    g_settings.RssNewsConfigured = 1;
    return g_settings.RssNewsEnabled != 0;
}

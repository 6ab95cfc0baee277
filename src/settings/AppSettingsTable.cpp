// The table of stored settings: section, name and variable of every value, in load order.
#include "settings/AppSettings.h"

namespace {

// The 48 palette colours a first start offers (RGB rows of a basic colour grid).
constexpr uint8_t kDefaultPalette[48][3] = {
    {255, 128, 128}, {255, 255, 128}, {128, 255, 128}, {0, 255, 128}, {128, 255, 255}, {0, 128, 255},
    {255, 128, 192}, {255, 128, 255}, {255, 0, 0},     {255, 255, 0}, {128, 255, 0},   {0, 255, 64},
    {0, 255, 255},   {0, 128, 192},   {128, 128, 192}, {255, 0, 255}, {128, 64, 64},   {255, 128, 64},
    {0, 255, 0},     {0, 128, 128},   {0, 64, 128},    {128, 128, 255}, {128, 0, 64},  {255, 0, 128},
    {128, 0, 0},     {255, 128, 0},   {0, 128, 0},     {0, 128, 64},  {0, 0, 255},     {0, 0, 160},
    {128, 0, 128},   {128, 0, 255},   {64, 0, 0},      {128, 64, 0},  {0, 64, 0},      {0, 64, 64},
    {0, 0, 128},     {0, 0, 64},      {64, 0, 64},     {64, 0, 128},  {0, 0, 0},       {128, 128, 0},
    {128, 128, 64},  {128, 128, 128}, {64, 128, 128},  {192, 192, 192}, {64, 0, 64},   {255, 255, 255},
};

// Collects table rows through chained calls. Each call takes the variable by reference, stamps the
// row with the section current at that moment and appends it to the caller's vector, so the order
// of the calls is the order of the table. No value is read or written here; only addresses are
// recorded.
class Binder {
public:
    // Keeps a reference to the vector, not a copy, so the vector has to exist before the binder
    // and stay alive as long as rows are added.
    explicit Binder(std::vector<SettingRef>& out) : m_out(out) {}
    // Applies to the rows added after it is set; earlier rows keep their section. Rows store this
    // pointer and not the text, so it must point to a string literal or other storage that
    // outlives the table.
    const char* section = "prefs";
    // The letter of the method decides the type tag, and the reference parameter makes the
    // compiler hold the variable to it: an int member cannot be passed to s or c. This matters
    // because the address is stored as void*, and whoever uses the row has only the tag to tell
    // which type to cast back to.
    Binder& i(const char* name, int& v) { return add(QString::fromLatin1(name), SettingRef::Int, &v); }
    Binder& s(const char* name, QString& v) { return add(QString::fromLatin1(name), SettingRef::String, &v); }
    // Colours are uint32_t and get their own tag, so they are not taken for the signed int rows
    // although both are 32-bit numbers.
    Binder& c(const char* name, uint32_t& v) { return add(QString::fromLatin1(name), SettingRef::Colour, &v); }
    // name01 .. nameNN
    template <size_t N>
    Binder& ia(const char* name, int (&v)[N]) {
        // N is deduced from the array's declaration, so enlarging an array in CAppSettings adds
        // its rows here without further change. Each element becomes a separate row with its own
        // address.
        for (size_t k = 0; k < N; ++k) add(Numbered(name, k), SettingRef::Int, &v[k]);
        return *this;
    }
    template <size_t N>
    Binder& ca(const char* name, uint32_t (&v)[N]) {
        // Same expansion as ia, with the colour tag for uint32_t elements.
        for (size_t k = 0; k < N; ++k) add(Numbered(name, k), SettingRef::Colour, &v[k]);
        return *this;
    }

private:
    // Turns the zero-based index into a one-based suffix padded to two digits: k = 0 gives "01", k
    // = 9 gives "10", k = 47 gives "48". The padding is part of the stored name, so changing it
    // would leave values already saved under the old names unfound.
    static QString Numbered(const char* name, size_t k) {
        return QString::fromLatin1(name) + QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0'));
    }
    // Every binding method ends here. Returning the binder is what allows the chains, which run
    // from left to right.
    Binder& add(QString name, SettingRef::Type type, void* v) {
        // The braces fill SettingRef by position (section, name, type, value), so reordering the
        // fields of that struct means changing this line too.
        m_out.push_back({section, std::move(name), type, v});
        return *this;
    }
    std::vector<SettingRef>& m_out;
};

}  // namespace

// Fills the palette when the object is created, so a fresh CAppSettings already holds usable
// defaults before anything is loaded. CustColor is left at the zeros of its initializer.
CAppSettings::CAppSettings() {
    // The 48 has to agree with both the rows of kDefaultPalette and the size of PalColor; a larger
    // bound would run past both arrays.
    for (int k = 0; k < 48; ++k)
        PalColor[k] = kDefaultPalette[k][0] | (kDefaultPalette[k][1] << 8) | (uint32_t{kDefaultPalette[k][2]} << 16);
}

// The rows point into x itself, so writing through them changes x, and they must not be used after
// x is gone. There are no conditions on the way: two objects bound separately give tables of equal
// length in which the same index means the same setting, which allows them to be compared row by
// row.
std::vector<SettingRef> BindSettings(CAppSettings& x) {
    std::vector<SettingRef> refs;
    Binder b(refs);

    b.section = "prefs";
    // The quoted string is the stored name and the second argument is the variable, with nothing
    // but this line tying them together. A member added to CAppSettings gets no row until it is
    // listed here, and changing a string cuts the setting off from the value saved under the old
    // one.
    b.i("CoolBarText", x.CoolBarText).i("ShowCoolBarRss", x.ShowCoolBarRss).i("ShowCoolBarRecents", x.ShowCoolBarRecents);
    b.i("ShowCoolBarToolbar", x.ShowCoolBarToolbar);
    b.i("ExcludeTempFilesRemovable", x.ExcludeTempFilesRemovable).i("ExcludeTempFilesNetwork", x.ExcludeTempFilesNetwork);
    b.i("UseTempFiles", x.UseTempFiles).i("TempSpace", x.TempSpace);
    b.i("ShowWarnColor", x.ShowWarnColor).i("MultiMonitorFullScreen", x.MultiMonitorFullScreen);
    b.i("JpegQuality", x.JpegQuality).i("PhotoCDSize", x.PhotoCDSize).i("LibrarianAskDeletion", x.LibrarianAskDeletion);
    b.i("LibrarianConfirmSave", x.LibrarianConfirmSave).i("LibrarianItemInformation", x.LibrarianItemInformation);
    b.i("DefaultImageSize", x.DefaultImageSize).i("DefaultWmfCX", x.DefaultWmfCX).i("DefaultWmfCY", x.DefaultWmfCY);
    b.i("NewExplorerAtStartup", x.NewExplorerAtStartup).i("NewProjectAtStartup", x.NewProjectAtStartup);
    b.i("ShowSplashScreen", x.ShowSplashScreen).i("ShowWarnComponents", x.ShowWarnComponents);
    b.i("ShowWelcome", x.ShowWelcome).i("BrowseExternally", x.BrowseExternally);
    b.i("ShowExplorerToolBar", x.ShowExplorerToolBar).i("ShowImageToolBar", x.ShowImageToolBar);
    b.i("ShowBrowserToolBar", x.ShowBrowserToolBar).i("ShowSearchToolBar", x.ShowSearchToolBar);
    b.i("ShowCulToolBar", x.ShowCulToolBar).i("ShowExeToolBar", x.ShowExeToolBar).i("ShowIcoToolBar", x.ShowIcoToolBar);
    b.i("ShowIcoFormatBar", x.ShowIcoFormatBar).i("PosIcoFormatBar", x.PosIcoFormatBar);
    b.i("PosDibLayersBar", x.PosDibLayersBar).i("MaximizeOnOpen", x.MaximizeOnOpen);
    b.i("UseGlobalSaveDir", x.UseGlobalSaveDir).i("IconOverlayType", x.IconOverlayType).i("ConfirmCulSave", x.ConfirmCulSave);
    b.i("ChooseInitialCursorType", x.ChooseInitialCursorType);
    b.i("ChooseInitialStaticCursorFormat", x.ChooseInitialStaticCursorFormat);
    b.i("ChooseInitialAnimatedCursorFormat", x.ChooseInitialAnimatedCursorFormat);
    b.i("TransparencyStyle", x.TransparencyStyle).i("TransparencyColorSheme", x.TransparencyColorSheme);
    b.c("TransparentColor1", x.TransparentColor1).c("TransparentColor2", x.TransparentColor2);
    b.i("GridStyle", x.GridStyle).c("GridColor", x.GridColor).i("GridStrongerLine", x.GridStrongerLine);
    b.i("GridStrongerPixelCount", x.GridStrongerPixelCount);
    b.i("ShowImportImageInfo", x.ShowImportImageInfo).i("ShowNewFromImageInfo", x.ShowNewFromImageInfo);
    b.i("ShowTransferOptions", x.ShowTransferOptions).i("ShowPaletteOptions", x.ShowPaletteOptions);
    b.i("ShowPasteOptions", x.ShowPasteOptions).i("ShowWarnExeType", x.ShowWarnExeType).i("ShowWarnTypes", x.ShowWarnTypes);
    b.i("TypesAutoCorrect", x.TypesAutoCorrect).i("TypesTypeCUR", x.TypesTypeCUR).i("TypesTypeANI", x.TypesTypeANI);
    b.i("TypesTypeCUL", x.TypesTypeCUL);
    b.i("ShowCoolBarShortcuts", x.ShowCoolBarShortcuts).i("CoolBarRawCount", x.CoolBarRawCount);
    b.i("CoolBarBandCX", x.CoolBarBandCX).i("ShowCaptureIconInfo", x.ShowCaptureIconInfo);
    b.i("AutoEnableVistaCompression", x.AutoEnableVistaCompression);
    b.i("AppLanguage", x.AppLanguage);

    // From here the rows go to another section, until the next assignment.
    b.section = "specs";
    b.i("RenameAddZeros", x.RenameAddZeros).i("OpenDlgShowPreview", x.OpenDlgShowPreview).i("ReorganiseAuto", x.ReorganiseAuto);
    b.s("WebSearchString", x.WebSearchString).i("WebSearchEngine", x.WebSearchEngine);
    b.s("ComputerSearchString", x.ComputerSearchString).s("ComputerLookIn", x.ComputerLookIn);
    b.i("ComputerSearchTypes", x.ComputerSearchTypes).i("PrintHeaderFooter", x.PrintHeaderFooter);
    b.s("HeaderString", x.HeaderString).s("FooterString", x.FooterString);
    b.i("RebuildNewLibrarianFolders", x.RebuildNewLibrarianFolders).i("FullScreenAnimation", x.FullScreenAnimation);
    b.i("IndexOfTheTip", x.IndexOfTheTip);
    b.i("ExplorerAutoPreview", x.ExplorerAutoPreview).i("ExplorerAutoFullScreen", x.ExplorerAutoFullScreen);
    b.i("ExplorerShowGrid", x.ExplorerShowGrid).i("ExplorerAddDir", x.ExplorerAddDir);
    b.i("ExplorerThumbnailSize", x.ExplorerThumbnailSize).i("ExplorerSeparatorPos", x.ExplorerSeparatorPos);
    b.i("ExplorerShowToolTips", x.ExplorerShowToolTips).i("ExplorerSortBy", x.ExplorerSortBy);
    b.i("ExplorerSortOrder", x.ExplorerSortOrder).i("ExplorerShowImageFiles", x.ExplorerShowImageFiles);
    b.i("ExplorerShowProgramFiles", x.ExplorerShowProgramFiles).i("ExplorerRemoveNoIconFiles", x.ExplorerRemoveNoIconFiles);
    b.i("LibrarianSortBy", x.LibrarianSortBy).i("LibrarianSortOrder", x.LibrarianSortOrder);
    b.i("LibrarianVisible", x.LibrarianVisible).i("LibrarianAutoPreview", x.LibrarianAutoPreview);
    b.i("LibrarianThumbnailSize", x.LibrarianThumbnailSize).i("LibrarianAutoFullScreen", x.LibrarianAutoFullScreen);
    b.i("LibrarianShowGrid", x.LibrarianShowGrid).i("LibrarianAddDir", x.LibrarianAddDir);
    b.i("LibrarianShowToolTips", x.LibrarianShowToolTips).i("LibrarianSeparatorH", x.LibrarianSeparatorH);
    b.i("LibrarianSeparatorV", x.LibrarianSeparatorV).i("LibBarSizeV", x.LibBarSizeV).i("LibBarSizeH", x.LibBarSizeH);
    b.i("LibBarFloatSizeV", x.LibBarFloatSizeV).i("LibBarFloatSizeH", x.LibBarFloatSizeH);
    b.i("LibrarianDisplaySize", x.LibrarianDisplaySize).i("LibrarianShowInfo", x.LibrarianShowInfo);
    b.i("LibrarianDisplayColor", x.LibrarianDisplayColor);
    b.i("CulDisplaySize", x.CulDisplaySize).i("CulShowInfo", x.CulShowInfo).i("CulDisplayColor", x.CulDisplayColor);
    b.i("ExeDisplaySize", x.ExeDisplaySize).i("ExeShowInfo", x.ExeShowInfo).i("ExeDisplayColor", x.ExeDisplayColor);
    b.i("ShowHotSpotInEditor", x.ShowHotSpotInEditor).i("DefaultZoomAuto", x.DefaultZoomAuto);
    // TransparentCopy, like DitheringWhileCopyNewformatIcon and the ...ToCreateCursorFromImage
    // values below, is inherited from CCursorModelSettings. Binding it through x gives the address
    // inside the base part, so a loaded value lands directly in the copy the cursor models read.
    b.i("TransparentCopy", x.TransparentCopy).i("Smooth32BppDraw", x.Smooth32BppDraw).i("ShowGrid", x.ShowGrid);
    b.i("DitheringWhileCopyNewformatIcon", x.DitheringWhileCopyNewformatIcon);
    b.s("AddTextFont", x.AddTextFont).i("AddTextBold", x.AddTextBold).i("AddTextItalic", x.AddTextItalic);
    b.i("AddTextSize", x.AddTextSize);
    b.i("ApplyDitheringToCreateCursorFromImage", x.ApplyDitheringToCreateCursorFromImage);
    b.i("ApplyFilterToCreateCursorFromImage", x.ApplyFilterToCreateCursorFromImage);
    b.i("ApplyFilterToCreateCursorFromImageValue", x.ApplyFilterToCreateCursorFromImageValue);
    b.i("UseTransparentColorToCreateCursorFromImage", x.UseTransparentColorToCreateCursorFromImage);
    b.c("UseTransparentColorToCreateCursorFromImageValue", x.UseTransparentColorToCreateCursorFromImageValue);
    // Sixteen rows, CreateFormatFromImage01 to CreateFormatFromImage16. The initializer sets
    // indexes 1, 4, 7 and 10, so the names that default to 1 are those ending in 02, 05, 08 and
    // 11.
    b.ia("CreateFormatFromImage", x.CreateFormatFromImage);
    b.i("LastLibraryID", x.LastLibraryID).i("LastCompanyID", x.LastCompanyID);
    b.s("AddToLibAsObjectName", x.AddToLibAsObjectName).i("AddToLibAsObjectFormat", x.AddToLibAsObjectFormat);
    // These rows reach the stored values, not the copies in g_newProjectRunValues, so what a
    // dialog changes only in those copies does not show up through the table.
    b.s("NewProjTitre", x.NewProjTitre).i("NewCursorType", x.NewCursorType).i("NewCursorSize", x.NewCursorSize);
    b.i("NewCursorColors", x.NewCursorColors).i("NewCursorHeight", x.NewCursorHeight);
    b.i("NewCursorWidth", x.NewCursorWidth).i("NewCursorProportion", x.NewCursorProportion);
    b.i("NewAniSize", x.NewAniSize).i("NewAniColors", x.NewAniColors).i("NewAniHeight", x.NewAniHeight);
    b.i("NewAniWidth", x.NewAniWidth).i("NewAniProportion", x.NewAniProportion).i("NewAniFrames", x.NewAniFrames);
    b.i("NewAniJiffies", x.NewAniJiffies).s("NewAniAuthor", x.NewAniAuthor).i("NewPicPreset", x.NewPicPreset);
    b.i("NewPicHeight", x.NewPicHeight).i("NewPicWidth", x.NewPicWidth);
    b.i("NewPicTransparentBackground", x.NewPicTransparentBackground);
    b.c("NewPicBackgroundColor", x.NewPicBackgroundColor);
    b.i("WindowOrganizationType", x.WindowOrganizationType);
    b.i("EmptyTrashDirIconIndex", x.EmptyTrashDirIconIndex).s("EmptyTrashDirIconFileName", x.EmptyTrashDirIconFileName);
    b.i("FullTrashDirIconIndex", x.FullTrashDirIconIndex).s("FullTrashDirIconFileName", x.FullTrashDirIconFileName);
    b.i("NoCustomMenus", x.NoCustomMenus).i("ItemListViewStyle", x.ItemListViewStyle);
    b.i("DefaultAnimationSpeed", x.DefaultAnimationSpeed).i("DefaultRepeatAnim", x.DefaultRepeatAnim);
    b.i("DefaultAnimationSize", x.DefaultAnimationSize).i("ShowOpenDlgPreview", x.ShowOpenDlgPreview);
    b.i("WinToMacFormat", x.WinToMacFormat).i("WinToMacFilter", x.WinToMacFilter);
    // Seventeen rows, ending in 01 to 17, placed between the two filter values.
    b.ia("WinToMacSelectedFormat", x.WinToMacSelectedFormat).i("MacToWinFilter", x.MacToWinFilter);
    b.ia("MacToWinSelectedFormat", x.MacToWinSelectedFormat);
    b.i("LastFolderIconIndex", x.LastFolderIconIndex).i("LastDriveIconIndex", x.LastDriveIconIndex);
    b.s("EmailFrom", x.EmailFrom).s("EmailTo", x.EmailTo).s("EmailSubject", x.EmailSubject);
    b.s("EmailMessage", x.EmailMessage).s("NewProjAuteur", x.NewProjAuteur).s("NewProjCopyright", x.NewProjCopyright);
    b.s("NewProjDescription", x.NewProjDescription).s("AddTextString", x.AddTextString);
    b.s("ExeFileName", x.ExeFileName).s("ExeTitle", x.ExeTitle).s("ExeCopyright", x.ExeCopyright);
    b.s("LastFolderIconFile", x.LastFolderIconFile).s("LastDriveIconFile", x.LastDriveIconFile);

    b.section = "folders";
    b.s("ActualDir", x.ActualDir).s("ActualPath", x.ActualPath).s("LibrarianLastPath", x.LibrarianLastPath);

    b.section = "rss";
    b.i("MostRecentNewsId", x.MostRecentNewsId).i("RssNewsConfigured", x.RssNewsConfigured);
    // UnreadNews is bound as plain text. A change to the parsed ids is visible here only after the
    // text has been rebuilt from them.
    b.i("RssNewsEnabled", x.RssNewsEnabled).s("UnreadNews", x.UnreadNews);

    // Returns to a section used earlier. Rows of one section need not be adjacent, since each
    // carries its own section, and the split keeps these directories after the rss values in load
    // order. LibrarianLocation and PreviewTempDir have no row because they belong to the
    // maker-wide key.
    b.section = "folders";
    b.s("CurrentOpenDirectory", x.CurrentOpenDirectory).s("CurrentSaveDirectory", x.CurrentSaveDirectory);
    b.s("CurrentImportDirectory", x.CurrentImportDirectory).s("CurrentExportDirectory", x.CurrentExportDirectory);

    b.section = "colors";
    b.c("PreviewColor", x.PreviewColor).c("FullScreenColor", x.FullScreenColor).c("BackgroundColor", x.BackgroundColor);
    // Adds CustColor01 to CustColor16 and PalColor01 to PalColor48, 64 rows in all.
    b.ca("CustColor", x.CustColor).ca("PalColor", x.PalColor);
    return refs;
}

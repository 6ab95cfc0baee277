/*
 * Keeps the GIF and JPEG 2000 write options in the application profile and translates them into
 * writer arguments. The Ask functions load the stored options, run the dialog on the picture and
 * store the result only after OK. Previews and final writes both go through the WithOptions
 * functions, so a given choice means the same in both. The keys read by a Load function must stay
 * identical to those written by its Store counterpart.
 */
#include "imagedoc/dialogs/ImageSaveOptions.h"
#include "imagedoc/dialogs/GifOptionsDlg.h"
#include "imagedoc/dialogs/Jp2OptionsDlg.h"
#include "ui/WinStyles.h"

#include "formats/GifWrite.h"
#include "formats/Jpeg2000File.h"
#include "image/Cdib.h"
#include "platform/ProfileStore.h"

namespace {
const QString kSpecs = QStringLiteral("specs");
}

GifSaveOptions LoadGifSaveOptions() {
    CProfileStore& profile = GetAppProfile();
    GifSaveOptions o;
    // The colour is kept as unsigned decimal text, so 0xFFFFFF is "16777215". Text that does not
    // parse, empty text included, gives 0xFFFFFF.
    const QString matte = profile.GetProfileString(kSpecs, QStringLiteral("GifSaveOptionMatteColor"));
    bool ok = false;
    const uint32_t value = matte.toUInt(&ok);
    o.clrMatte = ok ? value : 0xFFFFFF;
    o.nTransparency = profile.GetProfileInt(kSpecs, QStringLiteral("GifSaveOptionTransparency"), 1);
    o.nColors = profile.GetProfileInt(kSpecs, QStringLiteral("GifSaveOptionColors"), 0);
    o.nPalette = profile.GetProfileInt(kSpecs, QStringLiteral("GifSaveOptionPalette"), 0);
    o.nDither = profile.GetProfileInt(kSpecs, QStringLiteral("GifSaveOptionDither"), 1);
    o.nThreshold = profile.GetProfileInt(kSpecs, QStringLiteral("GifSaveOptionThreshold"), 20);
    return o;
}

void StoreGifSaveOptions(const GifSaveOptions& o) {
    CProfileStore& profile = GetAppProfile();
    // The object has to stay a named local: it then lives until the function returns and spans all
    // the writes below.
    CProfileStore::Batch batch(profile);
    profile.WriteProfileString(kSpecs, QStringLiteral("GifSaveOptionMatteColor"), QString::number(o.clrMatte));
    profile.WriteProfileInt(kSpecs, QStringLiteral("GifSaveOptionTransparency"), o.nTransparency);
    profile.WriteProfileInt(kSpecs, QStringLiteral("GifSaveOptionColors"), o.nColors);
    profile.WriteProfileInt(kSpecs, QStringLiteral("GifSaveOptionPalette"), o.nPalette);
    profile.WriteProfileInt(kSpecs, QStringLiteral("GifSaveOptionDither"), o.nDither);
    profile.WriteProfileInt(kSpecs, QStringLiteral("GifSaveOptionThreshold"), o.nThreshold);
}

Jp2SaveOptions LoadJp2SaveOptions() {
    CProfileStore& profile = GetAppProfile();
    Jp2SaveOptions o;
    o.nLossy = profile.GetProfileInt(kSpecs, QStringLiteral("Jp2SaveOptionLossyCompression"), 0);
    o.nCompression = profile.GetProfileInt(kSpecs, QStringLiteral("Jp2SaveOptionCompression"), 10);
    return o;
}

void StoreJp2SaveOptions(const Jp2SaveOptions& o) {
    CProfileStore& profile = GetAppProfile();
    CProfileStore::Batch batch(profile);
    profile.WriteProfileInt(kSpecs, QStringLiteral("Jp2SaveOptionLossyCompression"), o.nLossy);
    profile.WriteProfileInt(kSpecs, QStringLiteral("Jp2SaveOptionCompression"), o.nCompression);
}

// Choice 1 gives 1 << 3 = 8 and choice 6 gives 1 << 8 = 256. Values outside 1..6, such as -1 for
// no selection, are treated like "Auto".
int GifColourCount(int nColors) { return nColors >= 1 && nColors <= 6 ? 1 << (nColors + 2) : 0; }

int GifAlphaThreshold(int nThreshold) { return nThreshold * 6; }

void CoupleGifChoices(int oldColors, int oldPalette, int& nColors, int& nPalette) {
    // The choice the user just made wins and the other one gives way. If both or neither changed,
    // nothing is adjusted. Example: with "Web Safe" and "Auto", picking "32" sets the palette back
    // to 0, while picking "256" (6) leaves it.
    const bool coloursChanged = nColors != oldColors, paletteChanged = nPalette != oldPalette;
    if (paletteChanged && !coloursChanged && nPalette != 0) nColors = 0;
    else if (coloursChanged && !paletteChanged && nColors != 0 && nColors != 6) nPalette = 0;
}

double Jpeg2000Rate(const Jp2SaveOptions& options, uint32_t pixelBytes) {
    if (options.nLossy == 0) return 0.0;
    // Slider 10 with 50000 bytes gives (10 / 22 + 0.03) * 0.3, about 0.145. The 0.03 keeps the
    // rate above 0 at slider 0, which matters because 0 stands for lossless. The limits are
    // exclusive: exactly 10000 bytes already uses 0.4.
    const double f = pixelBytes < 10000 ? 0.6 : pixelBytes < 30000 ? 0.4 : pixelBytes < 70000 ? 0.3 : 0.2;
    return (options.nCompression / 22.0 + 0.03) * f;
}

int WriteGifWithOptions(const CDIB& image, const std::string& path, const GifSaveOptions& o) {
    // The transparency choice is inverted here: the writer gets true for opaque, which is choice
    // 0.
    return WriteGifFile(image.m_hDIB, path, GifColourCount(o.nColors), nullptr, o.clrMatte,
                        GifAlphaThreshold(o.nThreshold), o.nTransparency == 0, o.nDither != 0, o.nPalette, -1);
}

int WriteJpeg2000WithOptions(const CDIB& image, const std::string& path, const Jp2SaveOptions& o) {
    // The size factor follows the image passed in, so a preview call is rated by its sample.
    return WriteJpeg2000File(image.m_hDIB, path, Jpeg2000Rate(o, image.GetImageSize()));
}

bool AskGifSaveOptions(const CDIB& image, GifSaveOptions& options, QWidget* parent) {
    CGifOptionsDlg dialog(parent);
    dialog.SetOptions(LoadGifSaveOptions());
    // The picture must be in place before DoModal, since the dialog takes its sample and size
    // during the first exchange.
    dialog.m_btnSource.m_dib = image;
    // On cancel neither the caller's options nor the stored ones are touched.
    if (dialog.DoModal() != IDOK) return false;
    options = dialog.Options();
    StoreGifSaveOptions(options);
    return true;
}

bool AskJp2SaveOptions(const CDIB& image, Jp2SaveOptions& options, QWidget* parent) {
    CJp2OptionsDlg dialog(parent);
    dialog.SetOptions(LoadJp2SaveOptions());
    // As with the GIF dialog, the source is needed before DoModal opens the window.
    dialog.m_btnSource.m_dib = image;
    if (dialog.DoModal() != IDOK) return false;
    options = dialog.Options();
    StoreJp2SaveOptions(options);
    return true;
}

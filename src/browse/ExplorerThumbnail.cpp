// CExplorerElement::LoadThumbnail: the thumbnail of each kind of file.

#include "browse/BrowseSettings.h"
#include "browse/ExplorerElement.h"
#include "cursor/AniFile.h"
#include "cursor/IconFileReaders.h"
#include "formats/ImageLoading.h"
#include "platform/core/Progress.h"
#include "library/AnyFileCursors.h"
#include "library/ModuleCursors.h"
#include "util/FileTypes.h"

namespace {

constexpr uint64_t kMaxPsdThumbnailBytes = 0x100000;

bool IsModuleCategory(int category) {
    return category == FILECAT_EXE || category == FILECAT_DLL || category == FILECAT_SCREEN_SAVER ||
           category == FILECAT_CONTROL || category == FILECAT_CURSOR_LIBRARY;
}

}  // namespace

bool CExplorerElement::LoadThumbnail(bool trash) {
    const std::string& typeName = trash ? m_strFormerName : m_strPath;
    int kind = 0;
    const int category = GetFileCategory(typeName, &kind);

    auto skip = [this] {
        m_bLoaded = 1;
        m_bLoadError = 0;
        m_bPreviewable = 0;
        return false;
    };
    auto fail = [this] {
        m_bLoaded = 1;
        m_bLoadError = 1;
        return false;
    };

    // Formats only QuickTime reads, and web pages, get no thumbnail.
    if (IsQuickTimeOnlyKind(kind) || category == FILECAT_WEB_PAGE) return skip();

    m_bPreviewable = 1;
    if (ReadThumbnailCache()) {
        m_bLoaded = 1;
        return !m_bLoadError;
    }

    if (IsIconFile(typeName) || IsResourceContainerFile(typeName)) {
        // A cursor file is read by its bytes, as opening reads it.
        kind = CursorFileKindOf(m_strPath, kind);
        m_nImageCount = m_nGroupCount = 0;
        IconGroupArray groups;
        auto keepFirst = [&] { m_pIconGroup = std::move(groups.front()); };
        if (kind == FILEKIND_ICO) {
            LoadIconFileGroup(groups, m_strPath);
            m_nGroupCount = static_cast<int>(groups.size());
            if (groups.empty()) return fail();
            keepFirst();
            m_pIconGroup->ReduceToThumbnailFormats();
        } else if (kind == FILEKIND_CUR) {
            LoadCurFileGroup(groups, m_strPath);
            if (groups.empty()) return fail();
            keepFirst();
            m_pIconGroup->ReduceToThumbnailFormats();
        } else if (kind == FILEKIND_ANI) {
            IconImageList frames;
            std::string title, author;
            m_nImageCount = ReadAniFileImages(m_strPath, &frames, true, &title, &author);
            m_strDescription = title;
            m_strAuthor = author;
            m_pIconGroup.reset();
            if (m_nImageCount != 0 && !frames.empty() && frames.front()) {
                auto group = std::make_unique<CIconGroup>();
                if (group->AddImage(*frames.front())) m_pIconGroup = std::move(group);
            }
            if (!m_pIconGroup) return fail();
            m_pIconGroup->ReduceToOneFormat();
        } else if (IsModuleCategory(category) || category == FILECAT_ICON_LIBRARY) {
            const ModuleReadResult read = category == FILECAT_ICON_LIBRARY ? LoadModuleIcons(groups, m_strPath)
                                                                            : LoadModuleCursors(groups, m_strPath);
            if (groups.empty()) {
                m_nImageCount = 0;
                fail();
                // Nothing of it reads: damaged, not a program without cursors.
                if (read == ModuleReadResult::Unreadable) m_bLoadError = kLoadDamaged;
                return false;
            }
            m_nGroupCount = m_nImageCount = static_cast<int>(groups.size());
            keepFirst();
            m_pIconGroup->ReduceToThumbnailFormats();
        }
        if (m_nImageCount == 0 && (kind == FILEKIND_ICO || kind == FILEKIND_CUR))
            m_nImageCount = CountIconFileImages(m_strPath);
        m_bLoaded = 1;
        m_bLoadError = 0;
        m_nSrcBitCount = 24;
        m_nSrcWidth = m_nSrcHeight = m_nThumbWidth = m_nThumbHeight = 48;
        (void)WriteThumbnailCache();  // a cache not written is only built again next time
        return true;
    }

    if (kind == FILEKIND_PSD && (m_dwSize == 0 || m_dwSize > kMaxPsdThumbnailBytes)) return skip();

    // Tried again at a later step once the other program is done with it.
    if (IsFileBeingWritten(m_strPath)) return false;

    // The load carries its own options and reports the source size itself, so thumbnails are
    // built on several threads at once while the interface loads images of its own.
    int frames = 0;
    LastLoadedImage source;
    PackedDib scaled = LoadImageFileScaled(m_strPath, 63, 52, g_browseSettings.nScreenBits,
                                           trash ? m_strFormerName : std::string(), &frames, &source);
    // A read stopped because the thumbnail is no longer wanted says nothing about the file.
    if (scaled.IsNull() && orv::ReadStopped()) return false;
    if (scaled.IsNull()) return fail();
    m_nSrcBitCount = source.nBitCount;
    m_nSrcWidth = source.nWidth;
    m_nSrcHeight = source.nHeight;
    m_pThumbnail = std::make_unique<CDIB>();
    m_pThumbnail->Attach(std::move(scaled));
    m_nThumbWidth = m_pThumbnail->GetWidth();
    m_nThumbHeight = m_pThumbnail->GetHeight();
    if (frames > 0) m_nImageCount = frames;
    m_bLoaded = 1;
    m_bLoadError = 0;
    (void)WriteThumbnailCache();  // a cache not written is only built again next time
    return true;
}

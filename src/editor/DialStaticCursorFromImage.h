#pragma once
// A new static cursor from an image (dialog 1309): twelve previews of the standard formats made
// from the source, a check box per format, and the rendering options. Also the dialog of "Add
// Several Image Formats" (AddFormatsFromImageMode).

#include <array>
#include <memory>

#include "editor/NewProjectControls.h"
#include "image/PackedDib.h"

class CCursorObject;

// Set by the caller around the dialog when it adds formats to an open cursor.
extern bool AddFormatsFromImageMode;

class CDialStaticCursorFromImage : public CDialNewProjectBase {
    Q_OBJECT
public:
    // Builds the twelve previews from `source` (kept by the caller while the dialog lives) with
    // the dithering setting.
    CDialStaticCursorFromImage(const PackedDib& source, QWidget* parent = nullptr);
    ~CDialStaticCursorFromImage() override;
    // Esc stopped the making of the previews: the dialog is not to be shown.
    bool Stopped() const { return m_bStopped; }

    std::array<int, 16> m_bFormat{};  // one per row of StandardFromImageFormats
    static constexpr int kPreviews = 12;
    // Preview i (row i of StandardFromImageFormats), or null.
    const CCursorObject* Preview(int i) const;
    // The check box and preview control ids of row i.
    static int CheckId(int row);
    static int PreviewId(int row);

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnChoicesChanged(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Previews first..last made for the window `owner` through the runner of long work (progress
    // from the first row only); false when Esc or a close stopped them.
    bool BuildPreviews(int first, int last, QWidget* owner);
    std::unique_ptr<CCursorObject> MakePreview(int i) const;
    const PackedDib& m_source;
    bool m_bStopped = false;
    std::array<std::unique_ptr<CCursorObject>, kPreviews> m_previews;
};

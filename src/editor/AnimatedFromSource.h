#pragma once
// What the four dialogs that make an animated cursor from a source share: the size, colour and
// rendering choices, the preview frames cut from the source and their animation.

#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

#include "editor/NewProjectControls.h"
#include "image/PackedDib.h"

class CCursorObject;

namespace newproject {
// The controls the four dialogs share; a dialog adds its own at (180, 124) to (180, 184).
orv::ui::DialogTemplate AnimatedFromSourceTemplate(int id, const char* caption);
}  // namespace newproject

class CDialAnimatedFromSource : public CDialNewProjectBase {
    Q_OBJECT
public:
    // `source` is kept by the caller while the dialog lives.
    CDialAnimatedFromSource(const orv::ui::DialogTemplate& tpl, const PackedDib& source, QWidget* parent);
    ~CDialAnimatedFromSource() override;

    int m_nColumns = 1;
    int m_nRows = 1;

    // The preview frames and the one shown.
    int PreviewCount() const { return static_cast<int>(m_frames.size()); }
    const CCursorObject* PreviewFrame(int i) const;
    int CurrentPreviewFrame() const { return m_nFrame; }
    // One tick of the preview animation (the timer's, 13 ms).
    void OnTimerTick();
    void OnCommand(int id, int code, QWidget* control) override;
    // As the dialog's, but when Esc (or a close) stopped the first frames, made before the dialog
    // shows, the dialog is not shown and the answer is IDCANCEL.
    int DoModal();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnChoicesChanged(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    // Frames the preview holds; they are cells of the m_nColumns x m_nRows grid, or the whole
    // image when the dialog has no grid.
    virtual int FrameCount() const;
    virtual bool IsGrid() const { return true; }

    bool m_bHasGrid = false;

private:
    // filterMode 0: no resize filter; 1: the dialog's filter values; 2: the settings as they are.
    // The frames are made beside the window, which keeps painting; false when Esc or a close
    // stopped them (the frames made until then are kept).
    bool RebuildFrames(int filterMode);
    const PackedDib& m_source;
    std::vector<std::unique_ptr<CCursorObject>> m_frames;
    int m_nFrame = 0;
    int m_nTick = 0;
    // The fields whose every typed change rebuilds the frames.
    bool IsTypedNumberField(int id) const;
    bool m_bBusy = false;
    std::atomic<bool> m_stop{false};  // Esc, a close, or a change typed while the frames are made
    int m_nChangedMeanwhile = 0;      // the control changed meanwhile, 0 for none
    bool m_bFirstStopped = false;  // the frames made as the dialog opened were stopped
    QTimer m_timer;
};

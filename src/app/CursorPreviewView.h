#pragma once
// The view of cursor documents in the shell: every format side by side at its own size over a
// checkerboard, so that an opened cursor shows what it holds.
// The cursor editor view replaces it once it is built.

#include "app/PlaceholderDocs.h"

class CCursorPreviewView : public CPlaceholderView {
public:
    explicit CCursorPreviewView(int position);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Installs the cursor document's questions and lists routed to the shell (Prompts(), the recent
// lists, the librarian root) and registers the cursor document at the static and animated
// cursor positions. A position that already has a registered kind keeps it.
void RegisterCursorDocumentKinds();

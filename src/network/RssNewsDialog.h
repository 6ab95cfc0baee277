#pragma once
// Configure RSS News (33397): the question whether the news headlines are fetched automatically.

#include "ui/VtDialog.h"

class CDialRssNews : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialRssNews(QWidget* parent = nullptr);
};

// True while the dialog is open (the heartbeat then starts no download).
extern bool g_bRssNewsDialogOpen;

// Shows the dialog; Yes switches the automatic update on, No off; either way the user has
// answered (RssNewsConfigured). Returns the new RssNewsEnabled.
bool RunRssNewsConfigure(QWidget* parent);

#pragma once
// A linked file on its way to disk: the File > Download progress window shows it and stops it,
// and the main window asks before it closes while one is under way.

class QString;
class QWebEngineDownloadRequest;

// Accepts `request` into `path` and follows it until it ends.
void StartLinkDownload(QWebEngineDownloadRequest* request, const QString& path);

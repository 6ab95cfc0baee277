#pragma once
// A linked file on its way to disk: the File > Download progress window shows it and stops it,
// and the main window asks before it closes while one is under way.

class QString;
class QWebEngineDownloadRequest;

// Accepts `request` into `path` and follows it until it ends: completed, stopped, or broken off,
// which is said and leaves no part of the file. The engine writes beside `path`: a file that was
// there before stays until the new one is whole, and one that another program made or changed
// there meanwhile is asked about (No, or nobody to ask: the download is kept under the next free
// name, which is said).
void StartLinkDownload(QWebEngineDownloadRequest* request, const QString& path);
// Follows the engine's save of a page into `written`, a file beside `path` that replaces `path`
// once whole; a save that stops or breaks off removes only `written`.
void StartPageSave(QWebEngineDownloadRequest* request, const QString& path, const QString& written);
// True when `request` is the engine's new announcement of a download under way (it resumes one
// that broke off): it is accepted into the same file and followed by the same window.
bool ResumeLinkDownload(QWebEngineDownloadRequest* request);
// True while a download or a page save is under way into `path`.
bool IsLinkDownloadTarget(const QString& path);

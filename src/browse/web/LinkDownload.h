#pragma once
// A linked file on its way to disk: the File > Download progress window shows it and stops it,
// and the main window asks before it closes while one is under way.

class COverwriteTarget;
class QString;
class QWebEngineDownloadRequest;

// The program's question before a file the user named is written over: IDYES replaces it, IDNO
// chooses another name.
int AskReplaceChosenFile(const QString& path);

// Accepts `request` into `target`'s file and follows it until it ends: completed, stopped, or
// broken off, which is said and leaves no part of the file. The engine writes beside it: a file
// that was there before stays until the new one is whole, and one that is no longer what the
// user agreed to (another program made or changed it meanwhile) is asked about (No, or nobody to
// ask: the download is kept under the next free name, which is said).
void StartLinkDownload(QWebEngineDownloadRequest* request, const COverwriteTarget& target);
// Follows the engine's save of a page into `written`, a file beside `target`'s that replaces it
// once whole and checked again; a save that stops or breaks off removes only `written`.
void StartPageSave(QWebEngineDownloadRequest* request, const COverwriteTarget& target, const QString& written);
// True when `request` is the engine's new announcement of a download under way (it resumes one
// that broke off): it is accepted into the same file and followed by the same window.
bool ResumeLinkDownload(QWebEngineDownloadRequest* request);
// True while a download or a page save is under way into `path`.
bool IsLinkDownloadTarget(const QString& path);

#pragma once
// Another program that puts its file at a name at the very moment this process opens that name
// (after any look at whether the name was free, before the open itself).

#include <QByteArray>
#include <QString>

// The next open of `path` in this process, from any thread, is preceded by the creation of a
// file there holding `content`; once only.
void PutFileAtNextOpen(const QString& path, const QByteArray& content);
// Whether that file has been put there since it was asked for.
bool FilePutAtOpen();

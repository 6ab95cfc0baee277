/*
 * Keeps the source file as a Qt property on the document, read only while its path is empty.
 */
#include "platform/DocumentNaming.h"

#include <QVariant>

#include "platform/Document.h"

namespace {
constexpr const char* kDownloadedFile = "orvDownloadedFile";
}  // namespace

QString GetNamingPath(const CDocument& doc) {
    // With neither set, the result is an empty string.
    return doc.GetPathName().isEmpty() ? doc.property(kDownloadedFile).toString() : doc.GetPathName();
}

void SetDownloadedFile(CDocument& doc, const QString& path) { doc.setProperty(kDownloadedFile, path); }

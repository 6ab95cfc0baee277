#pragma once
// Add to the Librarian of the image view: the document's image becomes a file in the
// librarian's current folder under a name the user gives. A downloaded image is copied as it
// came; every other image is written in a format the user picks. Nothing is deleted first: the
// new file replaces an old one only once it is complete.

#include <QString>

class CDibDoc;
class CVantrelMDI;
class QWidget;

// The name and format typed last, for the run of the program.
struct AddedImageValues {
    QString lastName;
    int lastFormat = 2;  // PNG
};
AddedImageValues& AddedImageGlobals();

// The text up to its last '.', the whole text when it has none.
QString NameBeforeLastDot(const QString& name);
// A name the librarian takes as one file name: not empty, not "." or "..", no separator and no
// control character.
bool IsSafeLibrarianName(const QString& name);

// The whole command for a document in its frame; `shift` proposes the file's name without its
// path. Answers the destination written, or an empty text when nothing was added.
QString AddImageToLibrarian(CDibDoc& doc, CVantrelMDI* frame, bool shift, QWidget* parent);

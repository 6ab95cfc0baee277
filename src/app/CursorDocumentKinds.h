#pragma once
// The cursor documents in the shell: the document the two cursor templates create (it reads the
// new-project request the shell prepared) and the document's questions and lists routed to the
// shell.

class CDocument;

// The cursor document of a template (static or animated), filled from the shell's request while
// a new project is being created.
CDocument* MakeShellCursorDocument(bool animated);

// Installs the cursor document's questions and lists routed to the shell (Prompts(), the recent
// lists, the librarian root) and registers the cursor document at the static and animated
// cursor positions that have no kind yet (the editor registers its own first).
void RegisterCursorDocumentKinds();

#pragma once
// Registers the cursor-library document (and its menu) at its template position; main() calls
// it before the application starts.
void RegisterLibraryDocumentKinds();

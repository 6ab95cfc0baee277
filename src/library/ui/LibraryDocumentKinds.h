#pragma once
// Registers the cursor-library and program-file documents (and their menus) at their template
// positions; main() calls it before the application starts.
void RegisterLibraryDocumentKinds();

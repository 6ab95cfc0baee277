#pragma once
// Registers the cursor editor at the static and animated cursor positions of the templates: the
// shell's cursor document, CCursorView and the two cursor frame windows. main() calls it before
// the application starts.

void RegisterCursorEditorKinds();

// Answers the cursor file code's questions (the out-of-memory warning, the window colour of list
// cells) with the program's message box and palette; RegisterCursorEditorKinds calls it.
void InstallCursorHooks();

// Registers the editor's images (pattern 1183, cursor 1533); every user of them calls it.
void InitEditorResources();

#pragma once
// The nine document templates, addressed by position in this order (a contract between the
// subsystems): static cursor, animated cursor, cursor library, file explorer, web browser,
// search results, program file, image, image project. Kinds whose documents are not built yet
// get a placeholder document, so that no position ever shifts; a subsystem registers its
// document and view for its position before the application starts.

#include <QString>

#include <functional>
#include <memory>

#include "platform/DocTemplate.h"

class CDocManager;

enum TemplatePosition {
    kTplStaticCursor = 0,
    kTplAnimatedCursor,
    kTplCursorLibrary,
    kTplExplorer,
    kTplBrowser,
    kTplSearch,
    kTplProgramFile,
    kTplImage,
    kTplImageProject,
    kTemplateCount,
};

// Resource id (menu, icon, document string) of each position: 102, 103, 104, 111, 113, 112,
// 106, 110, 115.
int TemplateResourceId(int position);

struct DocumentKindFactories {
    CDocTemplate::DocumentFactory makeDocument;
    CDocTemplate::ViewFactory makeView;
    CDocTemplate::FrameFactory makeFrame;  // empty: the shell's frame of the position
};

// Replaces the placeholder of a position (before COrvanetApp::InitInstance registers the
// templates). Empty factories go back to the placeholder. `atStart` runs at every start once the
// settings are loaded, before the templates are made.
void RegisterDocumentKind(int position, DocumentKindFactories factories, std::function<void()> atStart = {});
// True when a position has a document kind of its own (not the placeholder).
bool IsDocumentKindRegistered(int position);
// Runs the registered kinds' start steps in position order (COrvanetApp::InitInstance).
void StartDocumentKinds();

// The template of the program: shows new frames through CVantrelMDI::ActivateFrame (maximised on
// request, hidden while printing only) and puts the frame's toolbar above the view.
class COrvanetDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    CDocument* OpenDocumentFile(const QString& path, bool makeVisible = true) override;
};

// Creates the nine templates in their order and adds them to the manager.
void RegisterDocumentTemplates(CDocManager& manager);

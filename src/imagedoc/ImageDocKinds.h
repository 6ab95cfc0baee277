#pragma once
// Puts the image document, its view and its frame with the layers bar at the image template,
// with the document's questions routed to the shell.

void RegisterImageDocumentKinds();

#pragma once
// Image projects (.vio) among the pictures the image loading reads: thumbnails, the viewer and
// the open dialog's preview get a project's first image's composite. main() registers it.

void RegisterImageObjectReader();

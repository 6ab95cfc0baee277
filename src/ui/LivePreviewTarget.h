#pragma once
// The receiver of live previews: adjustment dialogs hand it their values synchronously, each
// time they change (kinds 1 hue and saturation, 2 brightness and contrast, 3 opacity; the values
// in the order of the dialog's record). Views that show the adjusted image implement it.

class LivePreviewTarget {
public:
    virtual ~LivePreviewTarget() = default;
    virtual void OnLivePreview(int kind, const int* values) = 0;
};

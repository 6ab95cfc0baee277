/*
 * Forwards questions about the foreground and background colours to one shared model, so callers
 * need no pointer to it. The model is looked up afresh on each call, so installing another takes
 * effect at once.
 */
#include "tools/ColorQueries.h"

#include "tools/ColorBarModel.h"

namespace {
// Not owned: nothing here deletes it, so whoever installs a model must remove it before destroying
// it.
ColorBarModel* g_pModel = nullptr;
}

void SetColorBarModel(ColorBarModel* model) { g_pModel = model; }
ColorBarModel* GetColorBarModel() { return g_pModel; }

ColorCode GetForegroundColor() { return g_pModel ? g_pModel->Code(ColorBarModel::FG) : 0; }
int GetForegroundOpacity() { return g_pModel ? g_pModel->Opacity(ColorBarModel::FG) : 0; }
ColorCode GetForegroundRgb() { return g_pModel ? g_pModel->Rgb(ColorBarModel::FG) : 0; }
ColorCode GetBackgroundColor(int depth) { return g_pModel ? g_pModel->BackgroundForDepth(depth) : 0; }
int GetBackgroundOpacity() { return g_pModel ? g_pModel->Opacity(ColorBarModel::BG) : 0; }
ColorCode GetBackgroundRgb() { return g_pModel ? g_pModel->Rgb(ColorBarModel::BG) : 0; }

void SetForegroundColor(ColorCode color, int opacity) {
    if (g_pModel) g_pModel->SetColor(ColorBarModel::FG, color, opacity);
}
void SetBackgroundColor(ColorCode color, int opacity) {
    if (g_pModel) g_pModel->SetColor(ColorBarModel::BG, color, opacity);
}

/*
 * Ties the colour-bar model to the running program. Starting builds the model, fills it from the
 * swatch file and the settings, and publishes a raw pointer to it for the global colour queries,
 * while ownership goes to the caller in the returned pointer. Reading and saving settings go
 * through an adapter that maps the model's plain string keys onto the program's profile. Stopping
 * must come last, since it withdraws the pointer and the cursor hooks before the model is
 * destroyed.
 */
#include "tools/ui/ColorModelHost.h"

#include <QGuiApplication>

#include <cerrno>

#include "cursor/CursorModelSettings.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "tools/ColorBarModel.h"
#include "tools/ColorQueries.h"
#include "ui/MessageBox.h"

namespace {

// The "colors" section of the program's settings.
class ProfileColorStore : public ColorBarSettingsStore {
public:
    // Keeps a reference, so the profile store must outlive the adapter. The temporary adapter
    // passed to ReadSettings lives until that call returns.
    explicit ProfileColorStore(CProfileStore& store) : m_store(store) {}
    int GetInt(const char* name, int def) const override {
        return m_store.GetProfileInt(kSection, QString::fromLatin1(name), def);
    }
    std::string GetString(const char* name) const override {
        // The text is converted as UTF-8 here and in WriteString, so characters outside ASCII keep
        // their form.
        return m_store.GetProfileString(kSection, QString::fromLatin1(name)).toStdString();
    }
    void WriteInt(const char* name, int value) override {
        m_store.WriteProfileInt(kSection, QString::fromLatin1(name), value);
    }
    void WriteString(const char* name, const std::string& value) override {
        m_store.WriteProfileString(kSection, QString::fromLatin1(name), QString::fromStdString(value));
    }

private:
    inline static const QString kSection = QStringLiteral("colors");
    CProfileStore& m_store;
};

}  // namespace

std::unique_ptr<ColorBarModel> StartColorBarModel(const QString& dataFolder) {
    auto model = std::make_unique<ColorBarModel>();
    QString folder = dataFolder;
    if (folder.isEmpty()) {
        // No data folder (a frame made without the application): defaults, nothing read or
        // written.
        model->m_swatches.ResetToDefault();
    } else {
        // "data" and "data/" both lead to "data/Color Swatches".
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        // Told over the main window once it is up, never under the splash.
        model->LoadSwatchesAtStartup(orv::QStringToPath(folder + QStringLiteral("Color Swatches")),
                                     [](const std::string& message) {
                                         qWarning("Orvanet: %s", message.c_str());
                                         TellWhenStarted(QString::fromStdString(message), MB_OK | MB_ICONEXCLAMATION);
                                     });
        model->ReadSettings(ProfileColorStore(GetAppProfile()));
    }
    // Runs with or without a data folder, and before the global queries can see the model.
    model->FinishStartup();
    SetColorBarModel(model.get());
    orv::CursorEditHooks hooks;
    // Evaluated at each call, so the hook follows later changes of the background colour.
    hooks.backgroundColor = [] { return GetBackgroundColor(0); };
    hooks.ctrlOrAltDown = [] {
        // Asks for the keys held at this moment, not the state recorded with the last input event.
        return (QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
    };
    orv::SetCursorEditHooks(std::move(hooks));
    return model;
}

QString SaveSwatchFileOf(ColorBarModel* model) {
    if (!model || model->m_strSwatchPath.empty()) return {};
    QString failure;
    const QString path = QString::fromStdString(model->m_strSwatchPath);
    // Without write permission no save is tried, and a message is returned only if there are
    // changes to lose.
    if (!model->m_bSwatchFileWritable) {
        // The file that did not read is left as it is: swatches changed in this run cannot go there.
        if (model->SwatchesChanged())
            failure = QStringLiteral("The swatches could not be saved in %1: the file there could not be read at the "
                                     "start and is left as it is.")
                          .arg(path);
    } else if (const orv::SharedSaveResult saved = model->SaveSwatchFile(); !saved) {
        // A file another instance left there that does not read is not replaced either.
        failure = saved.outcome == orv::SharedSaveResult::refused
                      ? QStringLiteral("The swatches could not be saved in %1: the file there could not be read (%2) "
                                       "and is left as it is.")
                            .arg(path, QString::fromStdString(saved.cause))
                      : QStringLiteral("The swatches could not be saved in %1: %2.")
                            .arg(path, QString::fromStdString(saved.cause));
    }
    return failure;
}

QString SaveColorBarModel(ColorBarModel* model, bool swatchesSaved) {
    if (!model || model->m_strSwatchPath.empty()) return {};
    // A failed swatch save does not stop the settings from being written; its message is returned
    // after them.
    const QString failure = swatchesSaved ? QString() : SaveSwatchFileOf(model);
    ProfileColorStore store(GetAppProfile());
    // Stays open across WriteSettings, whose writes reach the same profile through the store, and
    // closes on return.
    CProfileStore::Batch batch(GetAppProfile());
    model->WriteSettings(store);
    return failure;
}

void StopColorBarModel(std::unique_ptr<ColorBarModel>& model) {
    if (!model) return;
    // The pointer is withdrawn only if it is still this model's, so a model installed since stays
    // in place.
    if (GetColorBarModel() == model.get()) SetColorBarModel(nullptr);
    orv::SetCursorEditHooks({});
    model.reset();
}

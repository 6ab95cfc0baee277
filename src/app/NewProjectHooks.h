#pragma once
// The new-project dialogs belong to the cursor editor, which the shell does not link: the editor
// installs them here and the shell's File New commands call them. Without them (a shell without
// the editor) the values of the last project are taken as they are.

#include <QString>

#include <cstdint>
#include <functional>

struct NewProjectDialogHooks {
    // The static or animated project dialog: the name is in and out, the sizes go into
    // NewCursorRequest; prompt false takes the stored defaults without a dialog. False when
    // cancelled.
    std::function<bool(QString& name, bool prompt)> askStaticProject;
    std::function<bool(QString& name, bool prompt)> askAnimatedProject;
    // The project type chooser: type 0 static, 1 animated, and its "Do not prompt" box.
    std::function<bool(int& type, bool& dontPrompt)> chooseProjectType;
    // The dialogs that make a project of NewCursorRequest.m_pSourceImage: kind 0 static, 1
    // animated, 2 a strip of several images, 3 the frames of an animation. On true the request
    // holds the choices and m_bAnimated the template to use.
    std::function<bool(QString& name, int kind)> projectFromImage;
    // The new image project dialog: name in and out; size and background out.
    std::function<bool(QString& name, int& width, int& height, bool& transparent, uint32_t& colour)> askImageProject;
};

void SetNewProjectDialogHooks(NewProjectDialogHooks hooks);
const NewProjectDialogHooks& GetNewProjectDialogHooks();

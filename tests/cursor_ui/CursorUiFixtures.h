#pragma once
// Helpers of the cursor document and painting tests: a container of cursors, recorded message
// boxes and answers to the document's questions, a view that commits floating selections, and
// building cursor files from the cursor tests' images.

#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "cursor/CursorModelSettings.h"
#include "cursor/IconGroup.h"
#include "cursor/NewCursorRequest.h"
#include "cursor/ui/CursorDoc.h"
#include "cursor/ui/CursorDocHooks.h"
#include "platform/View.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace cursorui {

// A container holding items of images, recording what the document writes back.
class FakeContainer : public CCursorContainer {
public:
    explicit FakeContainer(Kind kind = Librarian) : m_kind(kind) {}
    Kind GetContainerKind() const override { return m_kind; }
    void CopyItemImages(int item, CursorObjectList& formats, QString* name) override {
        auto it = m_items.find(item);
        if (it == m_items.end()) return;
        if (name && m_kind != ProgramFile) *name = it->second.name;
        for (const auto& image : it->second.images) formats.push_back(std::make_unique<CCursorObject>(*image));
    }
    bool ReplaceCursor(int item, CCursorDoc* document) override {
        auto group = std::make_unique<CIconGroup>(document);
        m_replaced.emplace_back(item, std::move(group));
        return true;
    }
    QString GetContainerTitle() const override { return m_title; }

    struct Item {
        QString name;
        std::vector<std::unique_ptr<CIconImage>> images;
    };
    Kind m_kind;
    QString m_title = QStringLiteral("Arrows");
    std::map<int, Item> m_items;
    std::vector<std::pair<int, std::unique_ptr<CIconGroup>>> m_replaced;
};

// Records every message box and answers with `answer` (IDYES unless set).
struct MessageRecorder {
    MessageRecorder() {
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
            texts.push_back(text);
            styles.push_back(style);
            return answer;
        });
    }
    ~MessageRecorder() { SetMessageBoxHook({}); }
    int answer = IDYES;
    std::vector<QString> texts;
    std::vector<uint32_t> styles;
};

// Installs document hooks for a test and removes them afterwards; every shared value the
// document reads is reset too.
struct DocHooksScope {
    explicit DocHooksScope(CursorDocHooks hooks = {}) { SetCursorDocHooks(std::move(hooks)); }
    ~DocHooksScope() {
        SetCursorDocHooks({});
        NewCursorRequest = CNewCursorRequest();
        ContainerHandOver = CContainerHandOver();
        CursorSaveAsActive = false;
        CursorModelSettings() = CCursorModelSettings();
    }
};

// A view of the document that commits the floating selections it was told about.
class LinkedView : public CView, public CCursorDocViewLink {
public:
    void DropAllFloatingSelections() override {
        ++drops;
        if (auto* doc = dynamic_cast<CCursorDoc*>(GetDocument()))
            for (auto& format : doc->m_arrImages) format->DropFloatingSelection();
    }
    int drops = 0;
};

// A cursor file of the images (hot spots included) in the writers' form.
inline std::vector<uint8_t> CurBytes(const std::vector<std::unique_ptr<CIconImage>>& images) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(WriteCurToMemory(out, ImagePointers(images)));
    return out;
}

}  // namespace cursorui

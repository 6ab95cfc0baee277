#include "app/LibrarianBarBase.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"

namespace {
LibrarianBarFactory& Factory() {
    // Built on first use, so a registration made during static initialisation also finds it ready.
    static LibrarianBarFactory factory;
    return factory;
}
}  // namespace

bool CLibrarianBarBase::IsAutoPreviewOn() const { return g_settings.LibrarianAutoPreview != 0; }

CLibrarianPlaceholder::CLibrarianPlaceholder(QWidget* parent) : CLibrarianBarBase(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pModel = new QFileSystemModel(this);
    m_pModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_pTree = new QTreeView(this);
    m_pTree->setHeaderHidden(true);
    m_pTree->setObjectName(QStringLiteral("LibrarianFolders"));
    layout->addWidget(m_pTree);
    if (!g_strLibrarianRoot.isEmpty()) GoToFolder(g_strLibrarianRoot);
}

QWidget* CLibrarianPlaceholder::FolderTree() const { return m_pTree; }

void CLibrarianPlaceholder::GoToFolder(const QString& folder) {
    const QString path = QDir::isAbsolutePath(folder) ? folder : g_strLibrarianRoot + folder;
    // A folder that does not exist leaves the tree and its selection as they were.
    if (!QDir(path).exists()) return;
    // Done once: the root shown is the one known at this moment, and a later change of
    // g_strLibrarianRoot does not move the tree.
    if (m_pTree->model() != m_pModel) {
        m_pModel->setRootPath(g_strLibrarianRoot.isEmpty() ? path : g_strLibrarianRoot);
        m_pTree->setModel(m_pModel);
        // Needs the model set first, as the view has no columns before; only column 0, the name,
        // stays.
        for (int c = 1; c < m_pModel->columnCount(); ++c) m_pTree->hideColumn(c);
        m_pTree->setRootIndex(m_pModel->index(g_strLibrarianRoot.isEmpty() ? path : g_strLibrarianRoot));
    }
    m_pTree->setCurrentIndex(m_pModel->index(path));
}

QString CLibrarianPlaceholder::CurrentFolder() const {
    const QModelIndex current = m_pTree->currentIndex();
    // With no model attached or nothing selected, the root stands in.
    QString folder = current.isValid() && m_pTree->model() == m_pModel ? m_pModel->filePath(current) : g_strLibrarianRoot;
    if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
    return folder;
}

int CLibrarianPlaceholder::GetSelectedItemKind() const {
    // The placeholder shows folders only: the root or one of its folders.
    const QString folder = CurrentFolder();
    // Neither a selection nor a root: kind 0, as the base class answers.
    if (folder.isEmpty()) return 0;
    QString root = g_strLibrarianRoot;
    if (!root.isEmpty() && !root.endsWith('/')) root += '/';
    // Both sides end with '/' here: with root "/lib", "/lib/" gives 2 and "/lib/a/" gives 4.
    return QDir(folder) == QDir(root) ? 2 : 4;
}

// A later registration replaces the earlier one; bars already created are not affected.
void RegisterLibrarianBar(LibrarianBarFactory factory) { Factory() = std::move(factory); }

CLibrarianBarBase* CreateLibrarianBar(QWidget* parent) {
    if (Factory()) return Factory()(parent);
    return new CLibrarianPlaceholder(parent);
}

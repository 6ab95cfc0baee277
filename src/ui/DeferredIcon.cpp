/*
 * Puts a QIcon in front of an icon that does not exist yet. QIcon sends its requests for pictures,
 * sizes and the name to the engine, whose Icon() runs the stored function at the first such
 * request, keeps the result in m_icon and forwards this and later requests to it.
 */
#include "ui/DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <optional>
#include <utility>

namespace orv::ui {

namespace {

class CDeferredIconEngine : public QIconEngine {
public:
    explicit CDeferredIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
        Icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& file, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Icon().addFile(file, size, mode, state);
    }
    QString iconName() override { return Icon().name(); }
    // Must not go through Icon(): a mere test for null would then build the pictures.
    bool isNull() override { return m_icon && m_icon->isNull(); }
    QString key() const override { return QStringLiteral("deferred"); }
    // The copy takes the function along with the icon, if one is built by then.
    QIconEngine* clone() const override { return new CDeferredIconEngine(*this); }

private:
    // A missing function gives an empty icon, which is kept like a real one and not tried again.
    QIcon& Icon() {
        if (!m_icon) m_icon = m_make ? m_make() : QIcon();
        return *m_icon;
    }

    std::function<QIcon()> m_make;
    std::optional<QIcon> m_icon;
};

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make) { return QIcon(new CDeferredIconEngine(std::move(make))); }

}  // namespace orv::ui

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanet"));
    QApplication::setOrganizationName(QStringLiteral("Vantrel"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Orvanet"));
    frame.resize(1024, 720);
    frame.show();
    return app.exec();
}

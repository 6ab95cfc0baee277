#include <QApplication>

#include "app/OrvanetApp.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanet"));
    QApplication::setOrganizationName(QStringLiteral("Vantrel"));
    QApplication::setQuitOnLastWindowClosed(true);

    COrvanetApp orvanet;
    if (!orvanet.InitInstance(app.arguments().mid(1))) return orvanet.HandedOver() ? 0 : 1;
    const int result = QApplication::exec();
    const int exitCode = orvanet.ExitInstance();
    return result != 0 ? result : exitCode;
}

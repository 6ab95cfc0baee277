#pragma once
// A local HTTP server for the download tests: python3's http.server with a handler that answers
// each path its own way, on a free loopback port, stopped with the object. Asked for an absolute
// address it plays a proxy that wants the user "carl" with the password "pw".

#include <QProcess>
#include <QString>

class CLocalHttpServer {
public:
    ~CLocalHttpServer();
    // The port; 0 when the server did not start. `script` replaces the default server: a python
    // program that prints its port on the first line.
    int Start(const char* script = nullptr);
    // The port of a plain file server over `folder`; 0 when it did not start.
    int ServeFolder(const QString& folder);
    QString Url(const char* path) const;
    int Port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

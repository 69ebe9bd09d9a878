#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// A folder of web pages served on 127.0.0.1 by the test server script, and what it was asked.
class WebSite
{
public:
    WebSite();
    ~WebSite();
    // Writes a page under the served folder.
    void write(const QString &path, const QString &title, const QString &body);
    bool start();
    QUrl url(const QString &path) const;
    QString folder() const { return m_folder.path(); }
    // "most_at_once" and "requests" (path to count).
    QJsonObject stats() const;

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    int m_port = 0;
};

// Whether the web engine can print a page here; the reason when not.
bool webEngineWorks(QString *reason);

// folvexdoc's run: exit code, output and errors.
struct DocRun
{
    int exitCode = -1;
    QString out;
    QString err;
};
DocRun runFolvexdoc(const QStringList &arguments, int timeoutMilliseconds = 120000,
                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
DocRun runTool(const QString &program, const QStringList &arguments, int timeoutMilliseconds = 120000,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

/*
 * Gives the web tests a folder of HTML pages, a Python child process that serves it, and a way to
 * run other programs and collect their output. Pages can be written with or without the server,
 * but addresses and request counts are of use only after start() has succeeded, since the script
 * reports its port at that point. The tests' folvexdoc runs go through the same helper as the
 * other tools.
 */
#include "WebSite.h"

#include "model/webimport/WebImportCrawl.h"
#include "services/webimport/WebImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPageSize>

using namespace Qt::StringLiterals;

WebSite::WebSite() = default;

WebSite::~WebSite()
{
    // Members are destroyed in reverse order, so the server has to end here, before its folder is
    // removed.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

void WebSite::write(const QString &path, const QString &title, const QString &body)
{
    const QString file = m_folder.filePath(path);
    // Creates missing folders on the way, such as "site/sub" for "site/sub/q1.html".
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(u"<!DOCTYPE html><html><head><meta charset='utf-8'>%1</head><body>%2</body></html>"_s
                      .arg(title.isEmpty() ? QString() : u"<title>%1</title>"_s.arg(title), body)
                      .toUtf8());
}

bool WebSite::start()
{
    m_server.start(u"python3"_s, {QStringLiteral(FOLVEX_WEB_SERVER_SCRIPT), m_folder.path()});
    // The script prints its port as its first line. Waiting for that line, and not just for the
    // process, makes the port known on return.
    if (!m_server.waitForStarted(10000) || !m_server.waitForReadyRead(10000))
        return false;
    // Text that is not a number becomes 0, which counts as a failed start.
    m_port = m_server.readLine().trimmed().toInt();
    return m_port > 0;
}

QUrl WebSite::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:%1/%2"_s.arg(m_port).arg(path));
}

QJsonObject WebSite::stats() const
{
    // If the request fails the output is empty, and so is the returned object.
    const DocRun run = runTool(u"python3"_s, {u"-c"_s, u"import urllib.request,sys;sys.stdout.write(urllib.request.urlopen('%1').read().decode())"_s.arg(url(u"__stats"_s).toString())});
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

bool webEngineWorks(QString *reason)
{
    // A static, so the engine is probed once per process and later callers get the stored answer.
    // An empty string means that it works.
    static const QString failure = [] {
        QTemporaryDir folder;
        const QString page = folder.filePath(u"probe.html"_s);
        QFile file(page);
        if (!file.open(QIODevice::WriteOnly))
            return u"no temporary folder"_s;
        file.write("<html><body>probe</body></html>");
        file.close();
        const WebImportResult result =
            WebImport::run(WebImport::htmlFileRequest(page, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {})));
        return result.pdf.isEmpty() ? u"the web engine could not print a page here: %1"_s.arg(result.errorMessage) : QString();
    }();
    if (reason)
        *reason = failure;
    return failure.isEmpty();
}

DocRun runTool(const QString &program, const QStringList &arguments, int timeoutMilliseconds,
               const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    DocRun run;
    // Also false when the program could not be started. Both cases return the untouched DocRun,
    // with exit code -1 and no output.
    if (!process.waitForFinished(timeoutMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -1 too, so it cannot pass for an ordinary exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

DocRun runFolvexdoc(const QStringList &arguments, int timeoutMilliseconds, const QProcessEnvironment &environment)
{
    return runTool(QStringLiteral(FOLVEXDOC_PATH), arguments, timeoutMilliseconds, environment);
}

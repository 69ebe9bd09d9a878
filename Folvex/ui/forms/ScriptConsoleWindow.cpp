/*
 * Mirrors a script log in a read-only view and hands the typed script to a callback. The log owns
 * the text: the window copies the lines it already holds, then follows its signals, one adding a
 * line and the other rebuilding the view. Commands therefore don't write to the console view
 * themselves.
 */
#include "ui/forms/ScriptConsoleWindow.h"

#include "services/pageview/ScriptConsoleLog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// The log is held by reference and must outlive the window. `run` must be callable, since
// executeScript calls it without a check.
ScriptConsoleWindow::ScriptConsoleWindow(ScriptConsoleLog &log, const QString &documentName,
                                         std::function<void(const QString &)> run, QWidget *parent)
    : QWidget(parent, Qt::Window), m_log(log), m_run(std::move(run)), m_console(new QPlainTextEdit(this)),
      m_script(new QPlainTextEdit(this))
{
    setWindowTitle(tr("%1: JavaScript Console").arg(documentName));
    m_console->setReadOnly(true);
    // Scripts are typed as written: plain text in a fixed-width font, nothing substituted.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(11);
    m_script->setFont(fixed);
    m_script->setTabChangesFocus(false);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_console);
    splitter->addWidget(m_script);
    auto *buttons = new QHBoxLayout;
    const std::pair<QString, void (ScriptConsoleWindow::*)()> commands[] = {
        {tr("Clear Console"), &ScriptConsoleWindow::clearConsole},
        {tr("Clear Script"), &ScriptConsoleWindow::clearScript},
        {tr("Run"), &ScriptConsoleWindow::executeScript}};
    buttons->addStretch();
    for (const auto &[title, command] : commands)
        connect(new QPushButton(title, this), &QPushButton::clicked, this, command);
    // Children are found in the order they were made, so the buttons stand in the order of
    // `commands`. Another push button made in this window before this point would join the row.
    for (auto *button : findChildren<QPushButton *>())
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addLayout(buttons);
    resize(560, 420);

    m_log.setWindowMade();
    // The lines logged so far go in first and the signals add the later ones, so the view keeps
    // the log's order.
    replaceText();
    connect(&m_log, &ScriptConsoleLog::linePrinted, this, &ScriptConsoleWindow::printToConsole);
    connect(&m_log, &ScriptConsoleLog::cleared, this, &ScriptConsoleWindow::replaceText);
}

void ScriptConsoleWindow::executeScript()
{
    m_run(m_script->toPlainText());
}

void ScriptConsoleWindow::clearConsole()
{
    // The view is not cleared here: it is rebuilt from the log when the log reports that it was
    // cleared.
    m_log.clear();
}

void ScriptConsoleWindow::clearScript()
{
    m_script->clear();
}

void ScriptConsoleWindow::replaceText()
{
    m_console->clear();
    for (const ConsoleLine &line : m_log.lines())
        printToConsole(line);
}

void ScriptConsoleWindow::printToConsole(const ConsoleLine &line)
{
    // A cursor of its own writes at the end, so text the user has selected in the view is not
    // replaced. No line break is added, so breaks have to come with the stamp or the message.
    QTextCursor cursor(m_console->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat stamp;
    stamp.setForeground(Qt::gray);
    cursor.insertText(line.stamp, stamp);
    QTextCharFormat message;
    message.setForeground(line.isError ? Qt::red : Qt::black);
    cursor.insertText(line.message, message);
    m_console->ensureCursorVisible();
}

#include "moc_ScriptConsoleWindow.cpp"

#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>

// A stand-in for xdg-email, first on PATH while it lives, that writes the arguments it was
// started with, one a line, and ends with `status` (xdg-email's 3: no mail program found).
class FakeMailProgram
{
public:
    explicit FakeMailProgram(const QString &folder, int status = 0) : m_folder(folder), m_path(qgetenv("PATH"))
    {
        QFile program(QDir(folder).filePath(QStringLiteral("xdg-email")));
        program.open(QIODevice::WriteOnly);
        program.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/received.tmp\"\n"
                      "mv \"$(dirname \"$0\")/received.tmp\" \"$(dirname \"$0\")/received\"\n"
                      "exit " + QByteArray::number(status) + "\n");
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", folder.toUtf8() + ':' + m_path);
    }
    ~FakeMailProgram() { qputenv("PATH", m_path); }
    FakeMailProgram(const FakeMailProgram &) = delete;
    FakeMailProgram &operator=(const FakeMailProgram &) = delete;

    // What it received, once it ran (empty when it did not run within 20 seconds).
    QStringList receivedArguments() const
    {
        const QString received = QDir(m_folder).filePath(QStringLiteral("received"));
        const QDeadlineTimer deadline(20'000);
        while (!QFile::exists(received) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile lines(received);
        if (!lines.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(lines.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString m_folder;
    QByteArray m_path;
};

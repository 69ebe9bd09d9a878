#include "model/ModelFixtures.h"

#include "services/mail/DesktopMail.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

class DesktopMailTest : public FolderTest
{
protected:
    void SetUp() override { m_path = qgetenv("PATH"); }
    void TearDown() override { qputenv("PATH", m_path); }
    // A stand-in xdg-email, first on PATH, that writes its arguments one a line.
    QString fakeMailProgram()
    {
        const QString program = file(u"xdg-email"_s,
                                     "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/received.tmp\"\n"
                                     "mv \"$(dirname \"$0\")/received.tmp\" \"$(dirname \"$0\")/received\"\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFileInfo(program).absolutePath().toUtf8() + ':' + m_path);
        return path(u"received"_s);
    }

private:
    QByteArray m_path;
};

TEST_F(DesktopMailTest, theMailProgramReceivesTheAttachment)
{
    const QString received = fakeMailProgram();
    const QString attachment = file(u"Form; rm -rf ~.pdf"_s, ModelFixtures::pages(1));
    DesktopMail::emailURL(attachment, u"someone@example.org"_s);
    const QDeadlineTimer deadline(20'000);
    while (!QFile::exists(received) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile lines(received);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(lines.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"--subject"_s, u"Filled PDF from Folvex"_s, u"--attach"_s, attachment,
                           u"someone@example.org"_s}));
}

TEST_F(DesktopMailTest, unusableFilesAndRecipientsStartNothing)
{
    const QString attachment = file(u"a.pdf"_s, ModelFixtures::pages(1));
    EXPECT_FALSE(DesktopMail::arguments(u"a.pdf"_s, {}, std::nullopt));
    EXPECT_FALSE(DesktopMail::arguments(path(u"missing.pdf"_s), {}, std::nullopt));
    EXPECT_FALSE(DesktopMail::arguments(attachment, u"--utf8"_s, std::nullopt));
    EXPECT_EQ(DesktopMail::arguments(attachment, {}, u"Hello"_s),
              (QStringList{u"--subject"_s, u"Hello"_s, u"--attach"_s, attachment}));
}

} // namespace

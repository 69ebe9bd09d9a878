/*
 * Checks that a PDF is handed to the desktop's mail program with the right arguments, using a fake
 * program that records what it receives and ends with a chosen status.
 */
#include "model/ModelFixtures.h"
#include "model/scripting/FakeMailProgram.h"

#include "services/mail/DesktopMail.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class DesktopMailTest : public FolderTest
{
};

TEST_F(DesktopMailTest, theMailProgramReceivesTheAttachment)
{
    const FakeMailProgram mail(path({}));
    // The name holds a semicolon and spaces, so it arrives unchanged only if no shell splits it.
    const QString attachment = file(u"Form; rm -rf ~.pdf"_s, ModelFixtures::pages(1));
    DesktopMail::emailURL(attachment, u"someone@example.org"_s);
    EXPECT_EQ(mail.receivedArguments(),
              (QStringList{u"--subject"_s, u"Filled PDF from Folvex"_s, u"--attach"_s, attachment,
                           u"someone@example.org"_s}));
}

// xdg-email starts but finds no mail program: the caller hears of it when it ends.
TEST_F(DesktopMailTest, aMailProgramThatCannotBeFoundIsReportedWhenXdgEmailEnds)
{
    const QString attachment = file(u"a.pdf"_s, ModelFixtures::pages(1));
    for (const int status : {3, 0}) {
        const FakeMailProgram mail(path({}), status);
        bool failed = false;
        ASSERT_TRUE(DesktopMail::emailURL(attachment, {}, std::nullopt, [&failed] { failed = true; }));
        EXPECT_FALSE(mail.receivedArguments().isEmpty());
        // The failure is awaited for up to 20 seconds; for status 0 half a second must pass
        // without one.
        EXPECT_EQ(QTest::qWaitFor([&failed] { return failed; }, status ? 20'000 : 500), status != 0) << status;
        // Removing the record keeps the second pass from reading the first one's arguments.
        QFile::remove(path(u"received"_s));
    }
}

TEST_F(DesktopMailTest, unusableFilesAndRecipientsStartNothing)
{
    const QString attachment = file(u"a.pdf"_s, ModelFixtures::pages(1));
    EXPECT_FALSE(DesktopMail::arguments(u"a.pdf"_s, {}, std::nullopt));
    EXPECT_FALSE(DesktopMail::arguments(path(u"missing.pdf"_s), {}, std::nullopt));
    // A recipient that looks like an option is refused, since xdg-email would read it as one.
    EXPECT_FALSE(DesktopMail::arguments(attachment, u"--utf8"_s, std::nullopt));
    EXPECT_EQ(DesktopMail::arguments(attachment, {}, u"Hello"_s),
              (QStringList{u"--subject"_s, u"Hello"_s, u"--attach"_s, attachment}));
}

} // namespace

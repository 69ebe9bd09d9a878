#include "model/ModelFixtures.h"
#include "model/scripting/FakeMailProgram.h"

#include "services/mail/DesktopMail.h"

using namespace Qt::StringLiterals;

namespace {

class DesktopMailTest : public FolderTest
{
};

TEST_F(DesktopMailTest, theMailProgramReceivesTheAttachment)
{
    const FakeMailProgram mail(path({}));
    const QString attachment = file(u"Form; rm -rf ~.pdf"_s, ModelFixtures::pages(1));
    DesktopMail::emailURL(attachment, u"someone@example.org"_s);
    EXPECT_EQ(mail.receivedArguments(),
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

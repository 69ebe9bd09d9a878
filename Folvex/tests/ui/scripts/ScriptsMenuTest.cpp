#include "model/ModelFixtures.h"
#include "model/scripting/FakeMailProgram.h"

#include "ui/scripts/ScriptsMenu.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// Files are written without the execute bit, and the menu lists only executables, so test scripts
// are given this mode explicitly.
constexpr QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The menu's items as "title", submenus as "title/" followed by their items indented.
QStringList titles(const QMenu &menu, const QString &indent = {})
{
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        if (action->menu()) {
            lines.append(indent + action->text() + u"/"_s);
            lines += titles(*action->menu(), indent + u"  "_s);
        } else {
            lines.append(indent + (action->isSeparator() ? u"---"_s : action->text()));
        }
    }
    return lines;
}

// Polls every 20 ms, for up to 20 seconds, until the file exists, then reads it at once. The
// writer must therefore put the file in place complete, for instance by renaming it. On a timeout
// the result is a null string.
QString readWhenWritten(const QString &path)
{
    const QDeadlineTimer deadline(20'000);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ScriptsMenuTest : public FolderTest
{
protected:
    void SetUp() override
    {
        QDir().mkpath(path(u"Scripts"_s));
        QDir().mkpath(path(u"Shipped"_s));
    }
    // Writes an executable script, creating its subfolders first, and returns its full path.
    QString script(const QString &name, const QByteArray &body = "#!/bin/sh\n")
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        const QString file = FolderTest::file(name, body);
        QFile::setPermissions(file, kExecutable);
        return file;
    }
    std::unique_ptr<ScriptsMenu> menu(const QString &document = {})
    {
        return std::make_unique<ScriptsMenu>(path(u"Scripts"_s), path(u"Shipped"_s), [document] { return document; });
    }
};

TEST_F(ScriptsMenuTest, anEmptyFolderOffersToPopulateIt)
{
    EXPECT_EQ(titles(*menu()), (QStringList{u"Populate Scripts Menu"_s, u"---"_s, u"Open Scripts Folder"_s}));
}

TEST_F(ScriptsMenuTest, listsExecutablesWithSubfoldersAsSubmenusOnce)
{
    script(u"Scripts/b-script"_s);
    script(u"Scripts/a.sh"_s);
    script(u"Scripts/.hidden"_s);
    script(u"Scripts/Sub/inner"_s);
    QDir().mkpath(path(u"Scripts/Empty"_s));
    file(u"Scripts/notes.txt"_s, "not a program");
    // The link's target is executable but lies outside the Scripts folder, and the expected list
    // has no entry for it.
    QFile::link(script(u"elsewhere"_s), path(u"Scripts/outside"_s));

    const auto scripts = menu();
    // The extension of a.sh is dropped, files come before folders, and an empty folder still gets
    // its submenu.
    const QStringList expected{u"a"_s,   u"b-script"_s,           u"Empty/"_s, u"Sub/"_s, u"  inner"_s,
                               u"---"_s, u"Open Scripts Folder"_s};
    EXPECT_EQ(titles(*scripts), expected);
    scripts->rebuild();
    EXPECT_EQ(titles(*scripts), expected);
}

TEST_F(ScriptsMenuTest, populatingCopiesTheShippedScriptsWithoutOverwriting)
{
    script(u"Shipped/One"_s, "#!/bin/sh\necho shipped\n");
    script(u"Shipped/Sub/Two"_s);
    const QString mine = script(u"Scripts/One"_s, "#!/bin/sh\necho mine\n");
    const auto scripts = menu();
    scripts->copyScripts();
    QFile kept(mine);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "#!/bin/sh\necho mine\n");
    EXPECT_TRUE(QFileInfo(path(u"Scripts/Sub/Two"_s)).isExecutable());
    // No rebuild is called here: copying has already refreshed the menu.
    EXPECT_EQ(titles(*scripts), (QStringList{u"One"_s, u"Sub/"_s, u"  Two"_s, u"---"_s, u"Open Scripts Folder"_s}));
}

TEST_F(ScriptsMenuTest, aScriptReceivesTheDocumentPathAsItsOnlyArgument)
{
    const QString received = path(u"received"_s);
    // The script records its argument count and first argument, then renames the finished file, so
    // the waiting reader cannot catch it half written.
    const QString printer = script(u"Scripts/print"_s,
                                   "#!/bin/sh\necho \"$#:$1\" > \"" + received.toUtf8() + ".tmp\"\nmv \""
                                       + received.toUtf8() + ".tmp\" \"" + received.toUtf8() + "\"\n");
    // A shell that parsed this name would split it at the spaces and run what follows the
    // semicolon. Arriving as "1:" and the unchanged path proves that it was passed as one
    // argument.
    const QString document = path(u"My Form; echo oops $(id).pdf"_s);
    menu(document)->activate(printer, Qt::NoModifier);
    EXPECT_EQ(readWhenWritten(received), u"1:"_s + document + u"\n"_s);
}

TEST_F(ScriptsMenuTest, withAltTheScriptOpensOnlyOnceConfirmed)
{
    // The local variable hides the helper of the same name, hence the qualified call.
    const QString script = ScriptsMenuTest::script(u"Scripts/touch"_s, "#!/bin/sh\ntouch \"$0.ran\"\n");
    const auto scripts = menu();
    QStringList asked;
    QStringList opened;
    bool answer = false;
    scripts->setOpenHooks(
        [&](const QString &path) {
            asked.append(path);
            return answer;
        },
        [&](const QString &path) { opened.append(path); });
    // The first question is answered no and the second yes, so two are asked and one script is
    // opened.
    scripts->activate(script, Qt::AltModifier);
    answer = true;
    scripts->activate(script, Qt::AltModifier);
    EXPECT_EQ(asked, (QStringList{script, script}));
    EXPECT_EQ(opened, QStringList{script});
    // Gives a script started by mistake time to leave its mark before its absence is checked.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(script + u".ran"_s));
}

TEST_F(ScriptsMenuTest, theShippedMailScriptMailsTheDocument)
{
    const FakeMailProgram mail(path({}));
    const QString document = file(u"Report.pdf"_s, ModelFixtures::pages(1));
    const auto scripts = std::make_unique<ScriptsMenu>(path(u"Scripts"_s), QStringLiteral(FOLVEX_DATA_DIR "/Scripts"),
                                                       [document] { return document; });
    scripts->copyScripts();
    const QString mailScript = path(u"Scripts/Mail Document"_s);
    ASSERT_TRUE(QFileInfo(mailScript).isExecutable());
    scripts->activate(mailScript, Qt::NoModifier);
    // The subject is the bare file name, while the attachment is the full path.
    EXPECT_EQ(mail.receivedArguments(), (QStringList{u"--subject"_s, u"Report.pdf"_s, u"--attach"_s, document}));
}

} // namespace

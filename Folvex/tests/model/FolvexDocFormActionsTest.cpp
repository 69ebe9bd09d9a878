// folvexdoc's navigation to destinations, tab order, focus, button actions and mail, each the
// code the window runs.
#include "ModelFixtures.h"
#include "ToolProcess.h"
#include "scripting/FakeMailProgram.h"
#include "support/PdfBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FolvexDocFormActions : public FolderTest
{
};

// Three pages; a named destination "there" is an XYZ view 500 points up the third page.
QByteArray threePagesWithDestination()
{
    PdfBuilder pdf = PdfBuilder::withPages(3);
    // Setting object 1 replaces the whole catalog, so /Pages has to be repeated here. Object 8 is
    // the third page, and the null in the XYZ view leaves the zoom as it is.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Dests << /there [8 0 R /XYZ 0 500 null] /fit [8 0 R /Fit] >> >>");
    return pdf.build();
}

// One page: fields "b" (right, 2 points higher than "a"), "a", "c" below, each a widget with the
// entries given, and objects from 30 for actions.
QByteArray formWithButtons(const QByteArray &buttonAction, const QList<std::pair<quint32, QByteArray>> &objects = {})
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(20, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (b) /Rect [300 680 350 702] /P 4 0 R >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [10 680 60 700] /P 4 0 R >>");
    pdf.set(22, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (c) /Rect [10 600 60 620] /P 4 0 R >>");
    // The action is pasted in as it stands, so it can be a dictionary or a reference such as 30 0
    // R to one of the extra objects.
    pdf.set(23, "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (go) /Rect [10 100 60 120] /P 4 0 R /A "
                    + buttonAction + " >>");
    for (const auto &[number, body] : objects)
        pdf.set(number, body);
    // The tests rely on the order of /Annots: before a reset the tab order is b, a, c, go, and the
    // button is number 4 for run-action.
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [20 0 R 21 0 R 22 0 R 23 0 R] >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R 21 0 R 22 0 R 23 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
    return pdf.build();
}

QStringList lines(const ToolRun &run)
{
    return run.out.split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(FolvexDocFormActions, ADestinationPutsItsTopAtTheTopOfTheSightAndTheHistorySkipsDeletedPages)
{
    const QString pdf = file(u"dest.pdf"_s, threePagesWithDestination());
    for (const QString &zoom : {u"1"_s, u"2"_s, u"0.5"_s}) {
        const ToolRun run = folvexdoc({u"navigate"_s, pdf, u"--zoom"_s, zoom, u"dest"_s, u"there"_s, u"dest"_s, u"fit"_s});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        // The XYZ view prints its page and the top of the sight, which must be 500.0 at each of
        // the three zooms; the /Fit view prints a page and no top.
        EXPECT_EQ(lines(run), (QStringList{u"page 3"_s, u"top 500.0"_s, u"page 3"_s})) << zoom.toStdString();
    }
    // Back over a page that left the document skips it.
    const ToolRun deleted = folvexdoc({u"navigate"_s, pdf, u"goto"_s, u"2"_s, u"goto"_s, u"3"_s, u"delete-page"_s, u"2"_s,
                                       u"back"_s, u"back"_s});
    ASSERT_EQ(deleted.status, 0) << deleted.err.toStdString();
    // Once the second page is deleted the third becomes page 2, which is the third line. The first
    // back passes over the deleted page to page 1, and the second has nowhere further to go and
    // stays there.
    EXPECT_EQ(lines(deleted), (QStringList{u"page 2"_s, u"page 3"_s, u"page 2"_s, u"page 1"_s, u"page 1"_s}));
    const ToolRun hit = folvexdoc({u"navigate"_s, pdf, u"hit"_s, u"2"_s, u"4"_s, u"1"_s});
    // The printed end is the last selected character, not the one after it: a length of 1 from 4
    // ends at 4.
    EXPECT_EQ(lines(hit), (QStringList{u"selected 2 4 4"_s, u"page 2"_s})) << "one character: start and end alike";
    EXPECT_NE(folvexdoc({u"navigate"_s, pdf, u"dest"_s, u"nowhere"_s}).status, 0);
}

TEST_F(FolvexDocFormActions, TabOrderIsResetIntoRowsAndTabWalksIt)
{
    const QString pdf = file(u"form.pdf"_s, formWithButtons("<< /S /Named /N /Print >>"));
    const ToolRun before = folvexdoc({u"tab-order"_s, pdf});
    ASSERT_EQ(before.status, 0) << before.err.toStdString();
    EXPECT_EQ(lines(before), (QStringList{u"1 b"_s, u"1 a"_s, u"1 c"_s, u"1 go"_s}));
    const QString out = path(u"reset.pdf"_s);
    const ToolRun reset = folvexdoc({u"tab-order"_s, pdf, u"--reset"_s, u"-o"_s, out});
    ASSERT_EQ(reset.status, 0) << reset.err.toStdString();
    // The tops are 702 for b and 700 for a, which count as one row, and within a row the left edge
    // decides: a at 10 comes before b at 300. The rows of c and go follow further down.
    EXPECT_EQ(lines(reset), (QStringList{u"1 a"_s, u"1 b"_s, u"1 c"_s, u"1 go"_s})) << "tops 2 points apart are one row";
    EXPECT_TRUE(qpdfFindsNoErrors(out));
    EXPECT_EQ(lines(folvexdoc({u"tab-order"_s, out})), lines(reset)) << "the saved file keeps the order";
    const ToolRun focus = folvexdoc({u"focus"_s, out, u"--from"_s, u"c"_s, u"tab"_s, u"tab"_s, u"shift-tab"_s});
    // Tab past the last field leaves the form for the view, and shift-tab from there returns to
    // the last field.
    EXPECT_EQ(lines(focus), (QStringList{u"focus go"_s, u"focus view"_s, u"focus go"_s}));
}

TEST_F(FolvexDocFormActions, AScriptThatChainsToItselfRunsOnceAndHideIsSaved)
{
    // Action 30 names itself first in its own /Next, so a runner that kept no record of the
    // actions it has run would never end. The rest is a chain from 31 to 33.
    const QString pdf = file(u"actions.pdf"_s,
                             formWithButtons("30 0 R", {{30, "<< /S /JavaScript /JS (1;) /Next [30 0 R 31 0 R] >>"},
                                                        {31, "<< /S /Hide /T [(a) 22 0 R] /Next 32 0 R >>"},
                                                        {32, "<< /S /Launch /F (/bin/sh) /Next 33 0 R >>"},
                                                        {33, "<< /S /Named /N /Print >>"}}));
    const QString out = path(u"hidden.pdf"_s);
    const ToolRun run = folvexdoc({u"run-action"_s, pdf, u"--page"_s, u"1"_s, u"--index"_s, u"4"_s, u"-o"_s, out});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Hide names one target by field name and one by reference, and both must be found: object 22
    // is c. The chain then goes on in order, down to the print request.
    EXPECT_EQ(lines(run), (QStringList{u"ran JavaScript"_s, u"ran Hide"_s, u"hidden a"_s, u"hidden c"_s, u"ran Launch"_s,
                                       u"ran Named"_s, u"print"_s}));
    const QString json = toolOutput(u"qpdf"_s, {u"--json"_s, out});
    EXPECT_TRUE(json.contains(uR"("/F": 2)"_s)) << "the Hidden flag is saved";
    EXPECT_TRUE(qpdfFindsNoErrors(out));
}

// A form that may not be filled runs its buttons only with the owner password, which is never
// printed back.
TEST_F(FolvexDocFormActions, TheOwnerPasswordUnlocksAFormThatMayNotBeFilled)
{
    // Locked as Save As locks it: an owner password and only reading and extraction allowed.
    const QString open = file(u"open.pdf"_s, formWithButtons("<< /S /Hide /T (a) >>"));
    const QString pdf = path(u"locked.pdf"_s);
    ASSERT_EQ(folvexdoc({u"protect"_s, open, u"-o"_s, pdf, u"--scheme"_s, u"3"_s, u"--owner"_s, u"s3cret"_s, u"--preset"_s,
                         u"4"_s})
                  .status,
              0);
    const QStringList run{u"run-action"_s, pdf, u"--page"_s, u"1"_s, u"--index"_s, u"4"_s};
    EXPECT_NE(folvexdoc(run).status, 0);
    const ToolRun wrong = folvexdoc(run + QStringList{u"--owner-password"_s, u"guess"_s});
    EXPECT_NE(wrong.status, 0);
    // Both output streams are searched, as an error message could repeat the password just as well
    // as the normal output.
    EXPECT_FALSE((wrong.out + wrong.err).contains(u"guess"_s));
    const ToolRun right = folvexdoc(run + QStringList{u"--owner-password"_s, u"s3cret"_s});
    ASSERT_EQ(right.status, 0) << right.err.toStdString();
    EXPECT_EQ(lines(right), (QStringList{u"ran Hide"_s, u"hidden a"_s}));
    EXPECT_FALSE((right.out + right.err).contains(u"s3cret"_s));
}

TEST_F(FolvexDocFormActions, MailHandsAPrivateCopyToTheMailProgram)
{
    const QString pdf = file(u"Report.pdf"_s, formWithButtons("<< /S /Named /N /Print >>"));
    for (const bool flattened : {false, true}) {
        // Each round has its own shim folder, so the arguments recorded for one mail cannot be
        // taken for those of the next. The fake program is declared after the folder and so is
        // destroyed before it.
        QTemporaryDir shim;
        const FakeMailProgram mail(shim.path());
        QStringList arguments{u"mail"_s, pdf};
        if (flattened)
            arguments.append(u"--flattened"_s);
        const ToolRun run = folvexdoc(arguments);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        ASSERT_TRUE(run.out.startsWith(u"attached "_s));
        const QString attached = run.out.trimmed().mid(9);
        EXPECT_EQ(mail.receivedArguments(),
                  (QStringList{u"--subject"_s, u"Report.pdf"_s, u"--attach"_s, attached}));
        const QFileInfo copy(attached);
        EXPECT_EQ(copy.fileName(), u"Report.pdf"_s);
        // The check is on the folder that holds the copy: neither the group nor others may read
        // it.
        EXPECT_EQ(QFile::permissions(copy.absolutePath()) & (QFile::ReadGroup | QFile::ReadOther), 0);
        EXPECT_TRUE(qpdfFindsNoErrors(attached));
        const QString json = toolOutput(u"qpdf"_s, {u"--json"_s, attached});
        // Flattening removes the annotations, so the key must be present in the first round and
        // gone in the second.
        EXPECT_EQ(json.contains(u"/Annots"_s), !flattened) << flattened;
        // The copy is still there after the tool has ended, as a mail program may read it later,
        // so the test deletes the folder itself.
        QDir(copy.absolutePath()).removeRecursively();
    }
}

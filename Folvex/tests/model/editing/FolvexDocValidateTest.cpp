/*
 * Runs the folvexdoc commands validate, context-menu and measure on files built by the tests, and
 * checks the printed text and exit status. The fixture's validate() turns the printed lines into a
 * map from action to state, which most tests compare between pages, tools, options or stored
 * preferences. Runs expected to be refused call folvexdoc directly, because validate() expects
 * status 0.
 */
#include "model/ModelFixtures.h"
#include "platform/UserDefaults.h"
#include "support/PdfBuilder.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/signatures/SignedUpdate.h>
#include <QBPDFKit/signatures/SigningIdentity.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FolvexDocValidate : public FolderTest
{
protected:
    // "ACTION enabled|disabled …" lines by action.
    QMap<QString, QString> validate(const QStringList &arguments) const
    {
        // A failed run is reported but does not stop the test, so the map may then be empty.
        const ToolRun run = folvexdoc(QStringList{u"validate"_s} + arguments);
        EXPECT_EQ(run.status, 0) << qPrintable(run.err);
        QMap<QString, QString> lines;
        // Split at the first space only: "toolEdit: enabled checked" becomes the key "toolEdit:",
        // colon included, with the value "enabled checked". An action that was not printed reads
        // as an empty string, which matches neither "enabled" nor "disabled". If an action were
        // printed twice, the later line would win.
        for (const QString &line : run.out.split(u'\n', Qt::SkipEmptyParts))
            lines.insert(line.section(u' ', 0, 0), line.section(u' ', 1));
        return lines;
    }
    // A page with a viewport over its lower half whose measure makes 72 points one foot; a
    // second viewport with a zero factor covers the upper half.
    QString measured() const
    {
        // The /X factor is 1/72, so 72 points times 0.013888889 gives 1, and the /D factor of 1
        // leaves that as one foot. The box ends at y 396, half of the page height of 792.
        const QByteArray viewport = "<< /Type /Viewport /BBox [0 0 612 396] /Measure << /Type /Measure /Subtype /RL "
                                    "/R (1 in = 1 ft) /X [<< /U (ft) /C 0.013888889 /D 100 /F /D >>] "
                                    "/D [<< /U (ft) /C 1 /D 100 /F /D >>] /A [<< /U (sq ft) /C 1 >>] >> >>";
        // The /X factor of 0 would turn every length into 0, so this viewport offers no usable
        // scale.
        const QByteArray broken = "<< /Type /Viewport /BBox [0 396 612 792] /Measure << /Type /Measure /Subtype /RL "
                                  "/R (none) /X [<< /U (ft) /C 0 >>] /D [<< /U (ft) /C 1 >>] >> >>";
        return file(u"measured.pdf"_s,
                    ModelFixtures::onePage("/MediaBox [0 0 612 792] /VP [" + viewport + " " + broken + "]", "")
                        .build());
    }
};

} // namespace

TEST_F(FolvexDocValidate, TheSecondViewOfASplitEditsNoContent)
{
    const QString pdf = file(u"image.pdf"_s, ModelFixtures::pageDrawingOneImage());
    const auto main = validate({pdf, u"--page"_s, u"1"_s, u"--select"_s, u"1"_s});
    // The same page and selection as above, so that --child is the only difference between the two
    // maps.
    const auto child = validate({pdf, u"--page"_s, u"1"_s, u"--select"_s, u"1"_s, u"--child"_s});
    for (const QString &action : {u"cut:"_s, u"delete:"_s, u"cropImage:"_s, u"adjustImage:"_s, u"moveToFront:"_s,
                                  u"mergeImprintIntoPage:"_s}) {
        EXPECT_EQ(main.value(action), u"enabled"_s) << qPrintable(action);
        EXPECT_EQ(child.value(action), u"disabled"_s) << qPrintable(action);
    }
    // These three go the other way round, so a rule that simply disabled every editing action in
    // the second view would fail here.
    for (const QString &action : {u"removeWatermark:"_s, u"removePageHeader:"_s, u"removePageFooter:"_s}) {
        EXPECT_EQ(main.value(action), u"disabled"_s) << qPrintable(action);
        EXPECT_EQ(child.value(action), u"enabled"_s) << qPrintable(action);
    }
    EXPECT_EQ(main.value(u"toolEdit:"_s), u"enabled checked"_s);
    EXPECT_EQ(main.value(u"makeWrap:"_s), u"disabled"_s) << "a picture has no wrap setting";
    // A title may follow the state on a line, which is why the map keeps everything after the
    // first space.
    EXPECT_EQ(main.value(u"rotateAndDeskewSelectedPages:"_s), u"enabled Deskew Page"_s);
}

// A valid signature withholds saving in place, as the window's signature check does.
TEST_F(FolvexDocValidate, ASignedFileIsSavedOnlyAsANewFile)
{
    QString error;
    const auto identity = qbpdf::SigningIdentity::CreateIdentityForNameAndEmail(u"Folvex Tester"_s, {}, &error);
    ASSERT_TRUE(identity) << qPrintable(error);
    // The unsigned bytes are kept, as the same form is validated again below to show that the
    // signature, not the field, makes the difference.
    const QByteArray form = ModelFixtures::pagesWithFields({{"/FT /Sig /T (Signature1)", "/FT /Tx /T (name)"}});
    const QByteArray signedForm =
        qbpdf::SignedUpdate::signDocument(QBPDFDocument::initWithData(form), *identity, u"Signature1"_s, &error);
    ASSERT_FALSE(signedForm.isEmpty()) << qPrintable(error);
    const auto signedLines = validate({file(u"signed.pdf"_s, signedForm)});
    EXPECT_EQ(signedLines.value(u"saveDocument:"_s), u"disabled"_s);
    EXPECT_EQ(signedLines.value(u"saveDocumentAs:"_s), u"enabled"_s);
    EXPECT_EQ(validate({file(u"form.pdf"_s, form)}).value(u"saveDocument:"_s), u"enabled"_s);
    // The field has a signature dictionary, but its /Contents is empty. Such a placeholder must
    // not count as a signature, so saving in place stays enabled.
    const QByteArray placeholder = ModelFixtures::pagesWithFields(
        {{"/FT /Sig /T (sign here) /V << /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Contents <> >>"}});
    EXPECT_EQ(validate({file(u"placeholder.pdf"_s, placeholder)}).value(u"saveDocument:"_s), u"enabled"_s);
}

// With the text tool and characters selected, copying and correcting follow the text.
TEST_F(FolvexDocValidate, ToolsAndTextSelectionsAreTaken)
{
    const QString pdf = file(u"image.pdf"_s, ModelFixtures::pageDrawingOneImage());
    // Tool 3 shows up as the checked toolSelectText: below. Nothing is selected, so there is
    // nothing to copy.
    const auto nothing = validate({pdf, u"--tool"_s, u"3"_s});
    EXPECT_EQ(nothing.value(u"copy:"_s), u"disabled"_s);
    EXPECT_EQ(nothing.value(u"toolSelectText:"_s), u"enabled checked"_s);
    const auto shape = validate({pdf, u"--tool"_s, u"100"_s});
    EXPECT_EQ(shape.value(u"toolShapeItem:"_s), u"enabled checked"_s);
    // Exactly "enabled", without "checked": choosing the shape tool must not mark the form tool as
    // well.
    EXPECT_EQ(shape.value(u"toolFormItem:"_s), u"enabled"_s);
    const auto facing = validate({pdf, u"--facing"_s});
    EXPECT_EQ(facing.value(u"setFacingPagesView:"_s), u"enabled checked"_s);
    EXPECT_EQ(facing.value(u"pageDown:"_s), u"disabled"_s) << "one page";
    // An unknown tool number must end the run with status 2 rather than fall back to a default
    // tool.
    EXPECT_EQ(folvexdoc({u"validate"_s, pdf, u"--tool"_s, u"9999"_s}).status, 2);
    EXPECT_EQ(folvexdoc({u"validate"_s, pdf, u"--text-selection"_s, u"1 0"_s}).status, 2);
}

// Page numbers and guide snapping start as the window starts them, from the stored preferences.
TEST_F(FolvexDocValidate, ViewSwitchesFollowTheStoredPreferences)
{
    const QString pdf = file(u"plain.pdf"_s, ModelFixtures::pages(1));
    // Each case stores at most one key, so the other switch shows its default, which is on. The
    // values are stored both as text, in upper and lower case, and as a real boolean, since either
    // form has to be understood.
    const struct
    {
        QString key;
        QVariant stored;
        bool pageNumbers, guides;
    } cases[] = {{{}, {}, true, true},
                 {u"showPageNumbers"_s, u"TRUE"_s, true, true},
                 {u"showPageNumbers"_s, u"false"_s, false, true},
                 {u"Snap to Guides"_s, false, true, false}};
    for (const auto &each : cases) {
        // A fresh directory for each pass keeps one case's preference from reaching the next. In
        // the first case no file is written at all, which tests the defaults.
        QTemporaryDir config;
        if (!each.key.isEmpty()) {
            UserDefaults defaults(config.filePath(u"Folvex/Folvex.conf"_s));
            defaults.setObject(each.key, each.stored);
            // The value has to be on disk before the tool runs, because the tool finds it only
            // through the configuration directory.
            defaults.synchronize();
        }
        // The variable belongs to the whole process, so it is set just before the run and removed
        // right after. Otherwise later runs would be pointed at a directory that is deleted at the
        // end of this pass.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        const auto lines = validate({pdf});
        qunsetenv("XDG_CONFIG_HOME");
        const auto checked = [](bool on) { return on ? u"enabled checked"_s : u"enabled"_s; };
        EXPECT_EQ(lines.value(u"viewPageNumbers:"_s), checked(each.pageNumbers)) << qPrintable(each.key);
        EXPECT_EQ(lines.value(u"toggleSnapToGuides:"_s), checked(each.guides)) << qPrintable(each.key);
    }
}

// A header on page 2 and a footer on page 3: the document's removals see both from any page;
// the page's own removals only what that page holds.
TEST_F(FolvexDocValidate, HeadersAndFootersAreFoundOnAnyPage)
{
    // Wraps a small filled rectangle in marked content tagged as a page artifact of the given
    // subtype. BDC and EMC have to stay paired around the drawing.
    const auto artifact = [](const char *subtype) {
        return QByteArray("/Artifact << /Subtype /") + subtype + " >> BDC 0 0 0 rg 72 72 20 10 re f EMC";
    };
    const QString pdf = file(u"artifacts.pdf"_s,
                             PdfBuilder::withPages({{}, {612, 792, artifact("Header")}, {612, 792, artifact("Footer")}})
                                 .build());
    // Page 1 holds no artifact, so both of its own removals are disabled while the document's
    // removals stay enabled.
    const struct
    {
        const char *page;
        QString pageHeader, pageFooter;
    } cases[] = {{"1", u"disabled"_s, u"disabled"_s}, {"2", u"enabled"_s, u"disabled"_s},
                 {"3", u"disabled"_s, u"enabled"_s}};
    for (const auto &each : cases) {
        const auto lines = validate({pdf, u"--page"_s, QString::fromLatin1(each.page)});
        EXPECT_EQ(lines.value(u"removeDocumentHeader:"_s), u"enabled"_s) << each.page;
        EXPECT_EQ(lines.value(u"removeDocumentFooter:"_s), u"enabled"_s) << each.page;
        EXPECT_EQ(lines.value(u"removePageHeader:"_s), each.pageHeader) << each.page;
        EXPECT_EQ(lines.value(u"removePageFooter:"_s), each.pageFooter) << each.page;
    }
}

TEST_F(FolvexDocValidate, TheContextMenuIsPrintedRowByRow)
{
    const ToolRun main = folvexdoc({u"context-menu"_s});
    ASSERT_EQ(main.status, 0) << qPrintable(main.err);
    const QStringList rows = main.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(rows.size(), 38);
    // A row is an action followed by its title. Rows starting with ">" have a title but no action,
    // and "-" stands alone between groups.
    EXPECT_EQ(rows.value(1), u"copy: FolvexContextMenuCopy"_s);
    EXPECT_EQ(rows.value(25), u">FolvexContextMenuImage"_s);
    const ToolRun child = folvexdoc({u"context-menu"_s, u"--child"_s});
    // The whole output is compared, so an added, missing or reordered row in the second view's
    // short menu fails the test.
    EXPECT_EQ(child.out, u"copy: FolvexContextMenuCopy\n-\nnewFromSelection: FolvexContextMenuNewFromSelection\n-\n"
                         "goToPage: FolvexContextMenuGoToPage\n"_s);
}

TEST_F(FolvexDocValidate, MeasuringUsesThePageScaleElseTheUsersUnits)
{
    const QString plain = file(u"plain.pdf"_s, ModelFixtures::pages(1));
    const auto measure = [](const QString &pdf, const QStringList &more) {
        return folvexdoc(QStringList{u"measure"_s, pdf, u"--page"_s, u"1"_s} + more);
    };
    // A level line from (100, 100) to (172, 100), 72 points long, which is exactly 1 inch or 25.4
    // mm.
    const QStringList level{u"--from"_s, u"100"_s, u"100"_s, u"--to"_s, u"172"_s, u"100"_s};
    const struct
    {
        const char *units;
        QString label;
    } cases[] = {{"0", u"label 72.0 pts"_s}, {"1", u"label 1.00 in"_s}, {"2", u"label 25.4 mm"_s}};
    for (const auto &each : cases) {
        const ToolRun run = measure(plain, level + QStringList{u"--units"_s, QString::fromLatin1(each.units)});
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        // Only the first two lines are compared, as more output follows them. A level line drawn
        // from left to right is reported as 360.00, not 0.
        EXPECT_TRUE(run.out.startsWith(each.label + u"\nangle 360.00\n"_s)) << qPrintable(run.out);
    }
    const ToolRun zoomed = measure(plain, level + QStringList{u"--zoom"_s, u"2"_s});
    // At zoom 2 the dimension line keeps the x range of the measured line and lies 6 points above
    // it, at y 106.
    EXPECT_TRUE(zoomed.out.contains(u"dimension 100.00 106.00 172.00 106.00"_s)) << qPrintable(zoomed.out);

    const QString scaled = measured();
    // Inches are asked for, yet the page's scale has to win: at y 100 the line is inside the lower
    // viewport, where 72 points make 1 ft.
    const ToolRun inScale = measure(scaled, level + QStringList{u"--units"_s, u"1"_s});
    EXPECT_TRUE(inScale.out.startsWith(u"label 1"_s) && inScale.out.section(u'\n', 0, 0).contains(u"ft"_s))
        << qPrintable(inScale.out);
    // At y 500 the line is in the upper viewport, between 396 and 792. Its zero factor is passed
    // over and the requested inches apply, giving 1.00 in.
    const ToolRun zeroFactor =
        measure(scaled, {u"--from"_s, u"100"_s, u"500"_s, u"--to"_s, u"172"_s, u"500"_s, u"--units"_s, u"1"_s});
    EXPECT_TRUE(zeroFactor.out.startsWith(u"label 1.00 in\n"_s)) << qPrintable(zeroFactor.out);
    // A point with a single coordinate and no --to is refused with status 2.
    EXPECT_EQ(measure(plain, {u"--from"_s, u"1"_s}).status, 2);
}

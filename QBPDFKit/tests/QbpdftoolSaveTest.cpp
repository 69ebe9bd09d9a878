/*
 * Saves a file that already has an update, once as a whole and once incrementally, and compares
 * what the tool lists for annotations, fields, outline and pages before and after. An incremental
 * save must also keep the input's bytes as its beginning, and it is refused for a file with junk
 * before the header.
 */
#include "support/PdfBuilder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two pages with a note, a text field and an outline item, in an updated file.
QByteArray updatedFile()
{
    PdfBuilder pdf = PdfBuilder::withPages(2);
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R /AcroForm << /Fields [ 30 0 R ] >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 612 792 ] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [ 10 0 R 30 0 R ] >>");
    pdf.set(10, "<< /Type /Annot /Subtype /Text /Rect [ 10 10 30 30 ] /Contents (note) >>");
    pdf.set(20, "<< /Type /Outlines /First 21 0 R /Last 21 0 R /Count 1 >>");
    pdf.set(21, "<< /Title (Second page) /Parent 20 0 R /Dest [ 6 0 R /Fit ] >>");
    // Field and widget are one object, so it is listed both in the form's Fields and in the page's
    // Annots.
    pdf.set(30, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann) /Rect [ 50 50 150 70 ] >>");
    pdf.startUpdate();
    // Object 10 is now defined twice, and the later "edited note" is the one in force. A save that
    // picked up the first definition would change the annotation listing.
    pdf.set(10, "<< /Type /Annot /Subtype /Text /Rect [ 10 10 30 30 ] /Contents (edited note) >>");
    return pdf.build();
}

}

TEST(QbpdftoolSave, SavesAsAWholeOrAsAnUpdateAndKeepsWhatTheFileShows)
{
    const QByteArray input = updatedFile();
    const auto listed = [](const QString &command, const QByteArray &file) {
        const auto run = runQbpdftool({command, u"{in}"_s}, file);
        return run ? run->output : QByteArray();
    };
    for (const bool incremental : {false, true}) {
        SCOPED_TRACE(incremental);
        QStringList arguments{u"save"_s, u"{in}"_s, u"{out}"_s};
        if (incremental)
            arguments.append(u"--incremental"_s);
        const auto saved = runQbpdftool(arguments, input);
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->exitCode, 0) << saved->output.constData();
        // This checks both ways: the incremental file must begin with the whole input, and the
        // full save must not.
        EXPECT_EQ(saved->outputFile.startsWith(input), incremental);
        for (const QString &command : {u"annots"_s, u"fields"_s, u"outline"_s, u"pages"_s})
            EXPECT_EQ(listed(command, saved->outputFile), listed(command, input)) << command.toStdString();
        if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, u"{in}"_s}, saved->outputFile)) {
            EXPECT_EQ(check->exitCode, 0) << check->output.constData();
        }
    }
    // The same input saved incrementally above, so the junk before the header is what makes this
    // run fail.
    const auto refused = runQbpdftool({u"save"_s, u"{in}"_s, u"{out}"_s, u"--incremental"_s}, PdfBuilder::withJunkBeforeHeader(input));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->exitCode, 1);
    EXPECT_TRUE(refused->output.contains("error: ")) << refused->output.constData();
}

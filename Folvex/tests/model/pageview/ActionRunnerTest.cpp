/*
 * Runs PDF actions against small forms built in memory and checks what they did to the widgets and
 * what they asked of their host. One helper writes the form together with the action objects,
 * another wraps an action by its object number, performs it and gathers log lines, scripts and
 * counts into a fresh Outcome. The document is shared by the runs of a test, so a later run starts
 * from the widget visibility the earlier one left.
 */
#include "model/ModelFixtures.h"
#include "support/PdfBuilder.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "services/pageview/ActionRunner.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/navigation/QBPDFAction.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two widgets of the field "twin", one of "other", and actions from 30.
std::shared_ptr<RZPDFDocument> formWithActions(const QList<std::pair<quint32, QByteArray>> &actions)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    pdf.set(20, "<< /FT /Tx /T (twin) /Kids [21 0 R 22 0 R] >>");
    pdf.set(21, "<< /Type /Annot /Subtype /Widget /Parent 20 0 R /Rect [10 10 60 30] /P 4 0 R >>");
    // Flag value 2 is the Hidden bit, so this widget starts out hidden while its sibling 21 starts
    // visible.
    pdf.set(22, "<< /Type /Annot /Subtype /Widget /Parent 20 0 R /Rect [10 50 60 70] /P 4 0 R /F 2 >>");
    pdf.set(23, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (other) /Rect [100 10 160 30] /P 4 0 R >>");
    // Action numbers must stay clear of the objects 1, 4 and 20 to 23 that are set here.
    for (const auto &[number, body] : actions)
        pdf.set(number, body);
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Annots [21 0 R 22 0 R 23 0 R] >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R 23 0 R] >> >>");
    return ModelFixtures::opened(pdf.build());
}

struct Outcome
{
    QStringList said;
    int prints = 0;
    int redraws = 0;
    QStringList scripts;
};

Outcome perform(RZPDFDocument &document, quint32 number)
{
    Outcome run;
    const auto pdf = document.pdfDocument();
    const auto action = QBPDFAction::initWithDictionary(pdf->objectWithNumber(number, 0, true), pdf);
    // The callbacks go in by position, with the third left empty. They hold a reference to run,
    // which is why run is declared first and returned only after the runner has finished.
    ActionRunner::Host host{[&run](const QString &script) { run.scripts.append(script); }, [&run] { ++run.prints; },
                            {}, [&run] { ++run.redraws; }};
    ActionRunner(document, host, [&run](const QString &line) { run.said.append(line); }).perform(action, nullptr);
    return run;
}

bool hidden(const RZPDFDocument &document, quint32 number)
{
    return document.pdfDocument()->annotationWithObjectNumber(number)->isHidden();
}

} // namespace

// A Hide by field name hides every widget of the field; H false shows; unknown targets are skipped.
TEST(ActionRunner, HideTakesEveryWidgetOfANameAndShowsWithHFalse)
{
    // The targets of 30 mix a known name, an unknown name, a reference to an absent object and a
    // name where a string belongs. Actions 31 and 32 give a single target without an array.
    const auto document = formWithActions({{30, "<< /S /Hide /T [(twin) (nobody) 99 0 R /Name] >>"},
                                           {31, "<< /S /Hide /T 23 0 R /H false >>"},
                                           {32, "<< /S /Hide /T (twin) /H false >>"}});
    const Outcome hide = perform(*document, 30);
    EXPECT_EQ(hide.said, (QStringList{u"ran Hide"_s, u"hidden twin"_s, u"hidden twin"_s}));
    EXPECT_TRUE(hidden(*document, 21) && hidden(*document, 22));
    // Two widgets were hidden but the host is asked to redraw once per action.
    EXPECT_EQ(hide.redraws, 1);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(perform(*document, 31).said, (QStringList{u"ran Hide"_s, u"shown other"_s}));
    perform(*document, 32);
    EXPECT_FALSE(hidden(*document, 21) || hidden(*document, 22));
}

// Chains run depth first as written, each action once however the chain loops; only "Print"
// of the named actions does anything.
TEST(ActionRunner, ChainsRunEachActionOnceAndNamedActionsOtherThanPrintDoNothing)
{
    // From 30 the run goes to 31, whose link back to 30 is skipped, then to 32, whose link to 31
    // is skipped, and at last to 33. Breadth first would print before the second script.
    const auto document = formWithActions({{30, "<< /S /JavaScript /JS (one;) /Next [31 0 R 33 0 R] >>"},
                                           {31, "<< /S /Named /N /NextPage /Next [30 0 R 32 0 R] >>"},
                                           {32, "<< /S /JavaScript /JS (two;) /Next 31 0 R >>"},
                                           {33, "<< /S /Named /N /Print /Next 30 0 R >>"}});
    const Outcome run = perform(*document, 30);
    EXPECT_EQ(run.scripts, (QStringList{u"one;"_s, u"two;"_s}));
    EXPECT_EQ(run.prints, 1);
    EXPECT_EQ(run.said, (QStringList{u"ran JavaScript"_s, u"ran Named"_s, u"ran JavaScript"_s, u"ran Named"_s}));
}

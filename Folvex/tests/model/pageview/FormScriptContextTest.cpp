/*
 * Checks the JavaScript context in which a form's scripts run: the helper objects and library
 * functions they see, the order of set-up, and what happens on failures, endless loops and alerts.
 * The fixture opens a form with a document script, sets up the context at once, and then evaluates
 * snippets whose results are compared as text. One context serves a whole test, so variables and
 * console lines carry over from one snippet to the next, and line counts are running totals.
 * Alerts go to a callback that records them and returns a chosen answer. The last test does the
 * same through the folvexdoc tool.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include "model/document/RZPDFDocument.h"
#include "services/pageview/FormScriptBridge.h"
#include "services/pageview/ScriptAlert.h"
#include "services/pageview/ScriptConsoleLog.h"

#include "support/PdfBuilder.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Backslashes are doubled first; done last, the step would also double those added before the
// parentheses. So f(1) becomes (f\(1\)), which a PDF reader takes back as f(1).
QByteArray pdfString(const QByteArray &text)
{
    QByteArray escaped = text;
    escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return '(' + escaped + ')';
}

// Text fields a.b and a.c under a parent a that is no field of its own, and `documentScript` as the
// document's script.
QByteArray formWithDocumentScript(const QByteArray &documentScript)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // The parent has a name and kids but no field type; the full names a.b and a.c come from
    // joining the /T entries along the /Parent link.
    pdf.set(10, "<< /T (a) /Kids [11 0 R 12 0 R] >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Widget /FT /Tx /Parent 10 0 R /T (b) /Rect [10 700 90 720] /P 4 0 R >>");
    pdf.set(12, "<< /Type /Annot /Subtype /Widget /FT /Tx /Parent 10 0 R /T (c) /Rect [110 700 190 720] /P 4 0 R >>");
    // The script is escaped here, so callers write plain JavaScript without backslashes.
    pdf.set(13, "<< /S /JavaScript /JS " + pdfString(documentScript) + " >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [11 0 R 12 0 R] >>");
    // The form lists the parent alone, and its two widgets are reached through /Kids. The script
    // stands in the catalog's name tree, from where it runs as the document's own and not as a
    // field's.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /DA (/Helv 0 Tf 0 g) >> "
               "/Names << /JavaScript << /Names [(init) 13 0 R] >> >> >>");
    return pdf.build();
}

class FormScriptContextTest : public ::testing::Test
{
protected:
    void open(const QByteArray &documentScript = "var loaded = true;")
    {
        document = ModelFixtures::opened(formWithDocumentScript(documentScript));
        // Calculation passes are dropped unrun, so in these tests a changed value never sets off
        // another script later.
        bridge = std::make_unique<FormScriptBridge>(document, [] { return true; }, [](std::function<void()>) {});
        // The callback reads answer and answerDelayMs when an alert comes, so a test may set them
        // after open(). The sleep holds up the script's own thread, as a user who is slow to
        // answer would.
        bridge->setAsker([this](const ScriptAlert &alert) {
            alerts.append(alert);
            QThread::msleep(answerDelayMs);
            return answer;
        });
        // The context is set up as the page view shows the document.
        bridge->javaScript();
    }
    // A failed run shows as the word exception, while a script that merely has no result shows as
    // undefined.
    QString run(const QString &code) { return bridge->evaluate(code).value_or(u"exception"_s); }
    const QList<ConsoleLine> &lines() const { return bridge->consoleLog().lines(); }

    std::shared_ptr<RZPDFDocument> document;
    std::unique_ptr<FormScriptBridge> bridge;
    QList<ScriptAlert> alerts;
    // Index of the button to press, counted from 0. It is not the number that the script gets
    // back.
    qsizetype answer = 0;
    unsigned long answerDelayMs = 0;
};

} // namespace

TEST_F(FormScriptContextTest, UtilFormatsPrintsAndScans)
{
    open();
    // Expected values include the odd cases: halves round away from zero (2.5 gives 3), %d cuts
    // off the fraction (-3.9 gives -3), and a placeholder that gets no usable argument stays in
    // the text. Dates are made with Date.UTC and expected in UTC: 31.12.2019 at 00:00 is
    // 1577750400000 ms, and 13:05 adds 47100000, giving 1577797500000. Text that does not fit the
    // date pattern, even by its separators, gives undefined.
    const std::pair<const char *, const char *> cases[] = {
        {R"(util.printf("%,0.2f", 1234567.891))", "1,234,567.89"},
        {R"(util.printf("%,1.2f", 1234567.891))", "1234567.89"},
        {R"(util.printf("%,2.2f", 1234567.891))", "1.234.567,89"},
        {R"(util.printf("%,3.1f", 1234.25))", "1234,3"},
        {R"(util.printf("%05d", 42))", "00042"},
        {R"(util.printf("%05d", -42))", "-0042"},
        {R"(util.printf("%%d", 7))", "%%d"},
        {R"(util.printf("%d items", 3.9))", "3 items"},
        {R"(util.printf("%d", -3.9))", "-3"},
        {R"(util.printf("%.2f", 2.345))", "2.35"},
        {R"(util.printf("%.0f", 2.5))", "3"},
        {R"(util.printf("%.2f", 9.999))", "10.00"},
        {R"(util.printf("%f", 1))", "1.000000"},
        {R"(util.printf("%#.0f", 3))", "3."},
        {R"(util.printf("%+d", 5))", "+5"},
        {R"(util.printf("% d", 5))", " 5"},
        {R"(util.printf("%6.1f|", 2))", "   2.0|"},
        {R"(util.printf("%s and %s", "A"))", "%s and A"},
        {R"(util.printf("%d", "abc"))", "%d"},
        {R"(util.printf("%x", 255.9))", "ff"},
        {R"(util.printf("%s=%d", "n", 4))", "n=4"},
        {R"(util.printd("yyyy/mm/dd HH:MM", new Date(Date.UTC(2019, 11, 31, 13, 5))))", "2019/12/31 13:05"},
        {R"(util.printd("mm/dd/yy", new Date(Date.UTC(2019, 0, 2, 23, 30))))", "01/02/19"},
        {R"(util.printd("h:MM tt", new Date(Date.UTC(2019, 0, 2, 13, 5))))", "1:05 PM"},
        {R"(util.printd("dddd d mmmm", new Date(Date.UTC(2019, 11, 31))))", "Tuesday 31 December"},
        {R"(util.printd("yyyy", "not a date"))", "undefined"},
        {R"(util.scand("dd.mm.yyyy", "31.12.2019").getTime())", "1577750400000"},
        {R"(util.scand("yyyy-mm-dd HH:MM", "2019-12-31 13:05").getTime())", "1577797500000"},
        {R"(util.scand("dd.mm.yyyy", "31/12/2019"))", "undefined"},
    };
    for (const auto &[code, expected] : cases)
        EXPECT_EQ(run(QString::fromUtf8(code)), QString::fromUtf8(expected)) << code;
}

TEST_F(FormScriptContextTest, SetUpRunsTheLibraryAndDocumentScriptsBeforeTheMessageTexts)
{
    // The script records what exists while it runs. Reading event throws as long as no such
    // variable exists, hence the try; typeof needs none.
    open(R"(var sawEvent; try { event; sawEvent = "defined"; } catch (e) { sawEvent = "not defined"; }
            var sawLibrary = typeof AFNumber_Format; var sawMessages = typeof IDS_LESS_THAN;
            global.mark = typeof getField;)");
    EXPECT_EQ(run(u"sawEvent"_s), u"not defined"_s);
    EXPECT_EQ(run(u"sawLibrary"_s), u"function"_s);
    EXPECT_EQ(run(u"sawMessages"_s), u"undefined"_s);
    // The same name was undefined to the document script, so the message texts came after it.
    EXPECT_EQ(run(u"IDS_LESS_THAN"_s), u"Invalid value: must be less than or equal to %s."_s);
    EXPECT_EQ(run(u"global.mark"_s), u"function"_s);
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(FormScriptContextTest, GetFieldFindsFieldsAndParents)
{
    open();
    EXPECT_EQ(run(uR"(getField("a").getArray().length)"_s), u"2"_s);
    EXPECT_EQ(run(uR"(getField("a").name)"_s), u"a"_s);
    // The array follows the order of the parent's /Kids, so index 1 is a.c.
    EXPECT_EQ(run(uR"(doc.getField("a").getArray()[1].name)"_s), u"a.c"_s);
    EXPECT_EQ(run(uR"(getField("zz"))"_s), u"undefined"_s);
    EXPECT_EQ(run(uR"(getField("a.b").getArray()[0].name)"_s), u"a.b"_s);
    // A value written to a parent stays on it.
    EXPECT_EQ(run(uR"(var p = getField("a"); p.value = 5; p.valueAsString + "|" + getField("a.b").valueAsString)"_s),
              u"5|"_s);
    // Text that reads as a number comes back as one: the string "42" is written and typeof says
    // number.
    EXPECT_EQ(run(uR"(getField("a.b").value = "42"; typeof getField("a.b").value)"_s), u"number"_s);
    EXPECT_EQ(run(uR"(getField("a.b").isBoxChecked)"_s), u"false"_s);
}

TEST_F(FormScriptContextTest, FailuresLeaveOneRedLineEach)
{
    open("this is no script");
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines().first().isError);
    EXPECT_TRUE(lines().first().message.startsWith(u"JavaScript exception in "_s)) << lines().first().message.toStdString();
    // The library still works after the document script failed to parse, and a decimal comma is
    // accepted: "2,5" gives 2.5.
    EXPECT_EQ(run(u"AFMakeNumber(\"2,5\")"_s), u"2.5"_s);

    EXPECT_EQ(run(u"console.println(5)"_s), u"undefined"_s);
    EXPECT_EQ(lines().last().message, u"5\n"_s);
    EXPECT_FALSE(lines().last().isError);
    EXPECT_EQ(run(u"nosuch()"_s), u"exception"_s);
    // Three lines so far: the document script's failure, the printed 5, and this unknown function.
    // The four throws below bring the total to 7.
    EXPECT_EQ(lines().size(), 3);
    EXPECT_TRUE(lines().last().isError);
    EXPECT_TRUE(lines().last().message.contains(u"nosuch"_s));
    // Scripts may throw any value, not only Error objects: each is a failure too.
    for (const QString &thrown : {u"throw 3"_s, u"throw \"no\""_s, u"throw {a: 1}"_s, u"throw undefined"_s})
        EXPECT_EQ(run(thrown), u"exception"_s) << thrown.toStdString();
    EXPECT_EQ(lines().size(), 7);
    EXPECT_TRUE(lines().last().isError);
    // A throw that the script catches itself is no failure: 3 + 1 gives 4, and the run has a
    // result.
    EXPECT_EQ(run(u"try { throw 3 } catch (e) { e + 1 }"_s), u"4"_s);
}

TEST_F(FormScriptContextTest, LoopsAreStoppedAtSetUpAndInRuns)
{
    open("while (true) {}");
    // The loop in the document script was stopped, and the stop does not carry over: the next run
    // works. The check after the second loop asks the same of ordinary runs.
    EXPECT_EQ(run(u"1+1"_s), u"2"_s);
    EXPECT_EQ(run(u"function f() { return f() + 1; } f()"_s), u"exception"_s);
    EXPECT_EQ(run(u"while (true) {}"_s), u"exception"_s);
    EXPECT_EQ(run(u"1"_s), u"1"_s);
    // One line each for the loop at set-up, the endless recursion and the loop in a run.
    ASSERT_EQ(lines().size(), 3);
    for (const ConsoleLine &line : lines())
        EXPECT_TRUE(line.isError);
}

TEST_F(FormScriptContextTest, AlertsAskAndAnswerThreePerRun)
{
    open();
    // Button 0 is OK, for which the script gets 1. Called with just a text, the alert takes the
    // title Folvex, a single button and the critical icon.
    EXPECT_EQ(run(uR"(app.alert("m"))"_s), u"1"_s);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().title, u"Folvex"_s);
    EXPECT_EQ(alerts.first().message, u"m"_s);
    EXPECT_EQ(alerts.first().buttons(), QStringList{u"OK"_s});
    EXPECT_TRUE(alerts.first().critical());

    answer = 1;
    // Button 1 is NO, which the script sees as 3. The same index gives 3 in the next call too,
    // where the type is 3.
    EXPECT_EQ(run(uR"(app.alert({cMsg: "q", nType: 2, nIcon: 1}))"_s), u"3"_s);
    // An alert given as an object without a title has none, unlike the one given as a plain text,
    // which got Folvex.
    EXPECT_EQ(alerts.last().title, std::nullopt);
    EXPECT_EQ(alerts.last().buttons(), (QStringList{u"YES"_s, u"NO"_s}));
    EXPECT_FALSE(alerts.last().critical());
    EXPECT_EQ(run(uR"(app.alert("c", 0, 3, "T"))"_s), u"3"_s);
    EXPECT_EQ(alerts.last().title, u"T"_s);
    // A number is no message: the script gets 0 and nobody is asked, so the count stays at 3.
    EXPECT_EQ(run(u"app.alert(5)"_s), u"0"_s);
    EXPECT_EQ(alerts.size(), 3);

    alerts.clear();
    // The first three alerts ask. x3 and x4 go to the console instead, and the loop still runs to
    // its end.
    EXPECT_EQ(run(uR"(for (var i = 0; i < 5; i++) app.alert("x" + i); "done")"_s), u"done"_s);
    EXPECT_EQ(alerts.size(), 3);
    ASSERT_EQ(lines().size(), 2);
    EXPECT_EQ(lines().last().message, u"x4\n"_s);
    // The next run may alert again; an answer past the buttons counts as the last one.
    EXPECT_EQ(run(uR"(app.alert("again"))"_s), u"1"_s);
    EXPECT_EQ(alerts.size(), 4);
}

TEST_F(FormScriptContextTest, TheLibraryFormatsAndChecksFieldValues)
{
    open();
    // Each snippet assigns an event of its own before it calls the library, so the functions work
    // without a field and no case sees the values of the one before. Refusals show in rc: February
    // has no 31st day, 12 followed by a is no number, and 150 lies outside 0 to 100.
    const std::pair<const char *, const char *> cases[] = {
        {R"(event = {value: "1234.5"}; AFNumber_Format(2, 0, 0, 0, "$", true); event.value)", "$1,234.50"},
        {R"(event = {value: -3}; AFNumber_Format(1, 1, 2, 0, "", false); event.value)", "(3.0)"},
        {R"(event = {value: 0.125}; AFPercent_Format(1, 0); event.value)", "12.5%"},
        {R"(event = {value: "3/4/2021"}; AFDate_FormatEx("mm/dd/yyyy"); event.value)", "03/04/2021"},
        {R"(event = {value: "Mar 4, 2021"}; AFDate_FormatEx("mmm d, yyyy"); event.value)", "Mar 4, 2021"},
        {R"(event = {value: "31/02/2021", willCommit: true, rc: true}; AFDate_KeystrokeEx("dd/mm/yyyy"); event.rc)", "false"},
        {R"(event = {value: "12", change: "a", selStart: 2, selEnd: 2, willCommit: false, rc: true};
            AFNumber_Keystroke(2, 0); event.rc)", "false"},
        {R"(event = {value: "5551234567"}; AFSpecial_Format(2); event.value)", "(555) 123-4567"},
        {R"(event = {value: "150", rc: true}; AFRange_Validate(true, 0, true, 100); event.rc)", "false"},
    };
    for (const auto &[code, expected] : cases)
        EXPECT_EQ(run(QString::fromUtf8(code)), QString::fromUtf8(expected)) << code;
}

// The time the user takes to answer is not the script's.
TEST_F(FormScriptContextTest, TheClockStopsWhileTheUserAnswers)
{
    open();
    // Longer than the 1000 ms a script may run, so the run would be stopped if the wait were
    // counted.
    answerDelayMs = 1300;
    EXPECT_EQ(run(uR"(app.alert("slow"); "after")"_s), u"after"_s);
    EXPECT_TRUE(lines().isEmpty());
}

// An event that comes while a script waits for its alert's answer (the field the alert took
// the focus from) leaves the waiting script its own event: no "Value is undefined" after OK.
TEST_F(FormScriptContextTest, AnAlertsScriptKeepsItsEventWhileAnotherOneRuns)
{
    PdfBuilder pdf = PdfBuilder::withPages(1);
    // The script reads event.value after the alert has returned. If the other field's event were
    // left in place by then, the comparison with "ok" would go wrong.
    pdf.set(11, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (checked) /Rect [10 700 90 720] /P 4 0 R "
                "/AA << /V << /S /JavaScript /JS (app.alert\\(\"check\"\\); event.rc = event.value == \"ok\";) >> >> >>");
    pdf.set(12, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (other) /Rect [110 700 190 720] /P 4 0 R "
                "/AA << /Bl << /S /JavaScript /JS (var blurred = event.target.name;) >> >> >>");
    pdf.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents 5 0 R /Annots [11 0 R 12 0 R] >>");
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [11 0 R 12 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
    document = ModelFixtures::opened(pdf.build());
    bridge = std::make_unique<FormScriptBridge>(document, [] { return true; }, [](std::function<void()>) {});
    const auto checked = document->widgetsNamed(u"checked"_s).value(0);
    const auto other = document->widgetsNamed(u"other"_s).value(0);
    ASSERT_TRUE(checked && other);
    int asked = 0;
    // Runs the other field's blur script from inside the alert, while the validate script is still
    // waiting. The callback refers to locals of this test, so no alert may come after the body has
    // ended.
    bridge->setAsker([&](const ScriptAlert &) {
        ++asked;
        bridge->executeBlurEvent(other);
        return 0;
    });
    // The two results differ only by the value passed in, which shows that each script got its own
    // event back.
    EXPECT_FALSE(bridge->executeValidateEvent(checked, u"no"_s));
    EXPECT_TRUE(bridge->executeValidateEvent(checked, u"ok"_s));
    // One alert for each validate run; the blur script raises none.
    EXPECT_EQ(asked, 2);
    // Proves that the blur script did run, in the same context, and saw its own field as the
    // target.
    EXPECT_EQ(run(u"blurred"_s), u"other"_s);
    for (const ConsoleLine &line : lines())
        EXPECT_FALSE(line.message.contains(u"TypeError"_s)) << qPrintable(line.message);
}

class ScriptCommandTest : public FolderTest
{
};

// folvexdoc script runs in the same context as the page view and prints what the console and
// the alerts would show.
TEST_F(ScriptCommandTest, PrintsResultsConsoleLinesAndAlerts)
{
    const QString form = file(u"form.pdf"_s, formWithDocumentScript("console.println('ready');"));
    // Answers are used up in the order of the alerts: 0 presses OK and gives 1, 1 presses NO and
    // gives 3. The loop and the last snippet show that a stopped script does not end the command.
    const ToolRun run = folvexdoc({u"script"_s, form, u"--answer"_s, u"0"_s, u"--answer"_s, u"1"_s,
                                   u"-e"_s, u"1+1"_s, u"-e"_s, u"app.alert('m')"_s,
                                   u"-e"_s, u"app.alert({cMsg: 'q', nType: 2})"_s, u"-e"_s, u"nosuch()"_s,
                                   u"-e"_s, u"while (true) {}"_s, u"-e"_s, u"1"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // One console line, three results and two alerts make six; the unknown function and the loop
    // add an error and an exception each; the last result is the eleventh.
    ASSERT_EQ(lines.size(), 11) << run.out.toStdString();
    EXPECT_EQ(lines.mid(0, 6), (QStringList{u"console ready"_s, u"result 2"_s, u"alert Folvex|m|OK"_s, u"result 1"_s,
                                            u"alert |q|YES,NO"_s, u"result 3"_s}));
    EXPECT_TRUE(lines.at(6).startsWith(u"error JavaScript exception in form.pdf: ReferenceError"_s));
    EXPECT_EQ(lines.at(7), u"exception"_s);
    EXPECT_TRUE(lines.at(8).startsWith(u"error "_s));
    EXPECT_EQ(lines.mid(9), (QStringList{u"exception"_s, u"result 1"_s}));
}

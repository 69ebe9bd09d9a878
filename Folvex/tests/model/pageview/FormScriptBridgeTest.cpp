/*
 * Checks how a form's scripts act on its fields, first through a bridge held in the test and then
 * through the folvexdoc tool run as a process of its own. The bridge tests open a small form with
 * fields A, B and SUM, send changes or events in, and read back stored values, drawn texts and
 * console lines. Calculation does not happen inside a change: the bridge hands its pass to a
 * queue, and SUM is settled once the test has run that queue. The tool tests compare exit status
 * and printed text, and use the dynamic loader's environment variables to see or alter which
 * libraries the tool gets.
 */
#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"
#include "model/pageview/PageViewFixtures.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/RZPDFImprint.h"
#include "services/pageview/FormScriptBridge.h"
#include "services/pageview/FormScriptContext.h"
#include "services/pageview/ScriptConsoleLog.h"
#include "services/pageview/ScriptField.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/navigation/QBPDFAction.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

#include <QFileInfo>
#include <QProcess>
#include <deque>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The fixture pastes a script between the parentheses of a PDF string without escaping it, so the
// script brings its own backslashes. The raw literal keeps them: \( in the file is read back as a
// plain parenthesis.
const QByteArray sumOfAAndB = R"(AFSimple_Calculate\("SUM", ["A", "B"]\);)";

// A document's form with a bridge whose calculation passes wait in a queue of the test's.
class FormScriptBridgeTest : public ::testing::Test
{
protected:
    // May be called again within a test, which then goes on with a new document and a new bridge.
    // The first callback reads the member scripting when it is called, so a test can turn scripts
    // off after opening. The second keeps the work instead of running it, which lets a test look
    // at the state between a change and its calculation.
    void open(const QByteArray &pdf)
    {
        document = ModelFixtures::opened(pdf);
        bridge = std::make_unique<FormScriptBridge>(
            document, [this] { return scripting; }, [this](std::function<void()> work) { queued.push_back(std::move(work)); });
    }
    // Gives a null pointer when no widget has the name, so callers that dereference the result
    // must name a field of the open form.
    std::shared_ptr<RZPDFImprint> field(const QString &name) const { return document->widgetsNamed(name).value(0); }
    QString value(const QString &name) const { return ScriptField::valueText(field(name).get()); }
    void change(const QString &name, const QString &text)
    {
        bridge->fieldChanged(name, text, field(name));
    }
    // An entry is removed after it has run, and the queue is tested again each time, so work
    // queued by a running entry is run in the same call. Appending to a deque leaves the reference
    // to the running front entry valid.
    void runQueued()
    {
        for (; !queued.empty(); queued.pop_front())
            queued.front()();
    }

    // Declared before the bridge that is made from it, so the bridge is destroyed first.
    std::shared_ptr<RZPDFDocument> document;
    std::unique_ptr<FormScriptBridge> bridge;
    std::deque<std::function<void()>> queued;
    // Read through the bridge's callback at the time of asking, not copied when the form is
    // opened.
    bool scripting = true;
};

} // namespace

TEST_F(FormScriptBridgeTest, ChangesRunOneCalculationPassInOrder)
{
    open(PageViewFixtures::formWithCalculation(sumOfAAndB));
    change(u"A"_s, u"2"_s);
    change(u"B"_s, u"3"_s);
    // Both changes are stored at once; one pass is queued for the two.
    EXPECT_EQ(value(u"A"_s), u"2"_s);
    // The bridge counts as recalculating from the moment the pass is queued, not just while it
    // runs; the flag falls once the queue has been run.
    EXPECT_TRUE(bridge->recalculatingFormFields());
    ASSERT_EQ(queued.size(), 1u);
    runQueued();
    EXPECT_EQ(value(u"SUM"_s), u"5"_s);
    EXPECT_FALSE(bridge->recalculatingFormFields());

    // A still holds 2 from before, so this one change gives 2 + 2.5 = 4.5. It also shows that a
    // finished pass does not keep the next one from being queued.
    change(u"B"_s, u"2.5"_s);
    runQueued();
    EXPECT_EQ(value(u"SUM"_s), u"4.5"_s);
}

TEST_F(FormScriptBridgeTest, FieldsReportTheirNewValuesAndTheBridgeRecalculates)
{
    open(PageViewFixtures::formWithCalculation(sumOfAAndB));
    const ReportRecorder recorder(*document);
    // Filters the recorder's reports anew at each call and returns a copy. The count grows over
    // the test: 2 after the changes to A and B, 3 once the pass has set SUM.
    const auto heard = [&recorder] {
        std::vector<FieldChange> changes;
        for (const ReportRecorder::Report &report : recorder.reports())
            if (report.kind == ReportRecorder::Kind::fieldChanged)
                changes.push_back(report.field);
        return changes;
    };
    ScriptField::setValueFromScript(*field(u"A"_s), u"2"_s);
    // The same value again is no change.
    ScriptField::setValueFromScript(*field(u"A"_s), u"2"_s);
    ScriptField::setValueFromScript(*field(u"B"_s), u"3"_s);
    ASSERT_EQ(heard().size(), 2u);
    // A copy, because the vector that heard() returns is gone at the end of the statement. The
    // size was asserted before, as front() on an empty vector is undefined.
    const FieldChange first = heard().front();
    EXPECT_EQ(first.fieldName, u"A"_s);
    EXPECT_EQ(first.value, u"2"_s);
    EXPECT_EQ(first.widget, field(u"A"_s));

    // The bridge heard both and queued one pass; SUM's change in it queues no second one.
    ASSERT_EQ(queued.size(), 1u);
    runQueued();
    EXPECT_EQ(value(u"SUM"_s), u"5"_s);
    EXPECT_EQ(heard().size(), 3u);
    EXPECT_TRUE(queued.empty());
    EXPECT_FALSE(bridge->recalculatingFormFields());
}

TEST_F(FormScriptBridgeTest, ARefusedOrFailedCalculationLeavesTheTarget)
{
    // Where a script sets 99 before it refuses, throws or loops, an empty SUM afterwards proves
    // that the value was dropped and not merely never set. An empty logged text means that no
    // console line is expected: setting rc to false is a decision, not a failure.
    const struct
    {
        const char *name;
        QByteArray script;
        QString logged;
    } cases[] = {
        {"rc false", "event.value = 99; event.rc = false;", {}},
        {"throws", "event.value = 99; throw new Error\\(\"no\"\\);", u"Error: no"_s},
        {"recurses", "function f\\(\\) { return f\\(\\) + 1; } event.value = f\\(\\);", u"RangeError"_s},
        {"loops", "event.value = 99; while \\(true\\) {}", u"Error: the script was stopped after running 1000 ms"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new document and bridge for each case, so that the console starts empty and the line
        // count below belongs to this case alone.
        open(PageViewFixtures::formWithCalculation(c.script));
        change(u"A"_s, u"2"_s);
        runQueued();
        EXPECT_EQ(value(u"SUM"_s), QString());
        // One red console line for a failure, naming the document.
        const QList<ConsoleLine> &lines = bridge->consoleLog().lines();
        ASSERT_EQ(lines.size(), c.logged.isEmpty() ? 0 : 1);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(lines.first().isError);
            EXPECT_TRUE(lines.first().message.startsWith(u"JavaScript exception in "_s));
            EXPECT_TRUE(lines.first().message.contains(c.logged)) << lines.first().message.toStdString();
        }
    }
}

TEST_F(FormScriptBridgeTest, WithoutScriptingEveryEventTakesItsDefault)
{
    // A's validate script refuses whatever it is given. That makes the two modes tell apart: the
    // same value 7 is refused with scripts on and accepted with them off.
    open(PageViewFixtures::formWithCalculation(sumOfAAndB, "event.rc = false;"));
    EXPECT_FALSE(bridge->executeValidateEvent(field(u"A"_s), u"7"_s));
    // B has no keystroke or format script.
    EXPECT_FALSE(bridge->executeKeystrokeEvent(field(u"B"_s), u"x"_s, {}, false, {}, 0, 0));
    EXPECT_FALSE(bridge->executeFormatEvent(field(u"B"_s), u"x"_s));

    scripting = false;
    EXPECT_EQ(bridge->javaScript(), nullptr);
    EXPECT_TRUE(bridge->executeValidateEvent(field(u"A"_s), u"7"_s));
    // Without scripts the change is still stored, but no calculation pass is queued for it.
    change(u"A"_s, u"2"_s);
    EXPECT_EQ(value(u"A"_s), u"2"_s);
    EXPECT_TRUE(queued.empty());
}

TEST_F(FormScriptBridgeTest, KeystrokeValidateAndFormatScriptsDecide)
{
    // The star lets an empty change through, which a deletion would be; 7 matches and x does not.
    const QByteArray digitsOnly = "/K << /S /JavaScript /JS (event.rc = /^[0-9]*$/.test\\(event.change\\);) >>";
    const QByteArray dollars = "/F << /S /JavaScript /JS (event.value = \"$\" + event.value;) >>";
    // The entered text is compared with a number, so JavaScript converts it first: 42 passes and
    // 420 is refused.
    open(PageViewFixtures::formWithCalculation(sumOfAAndB, "event.rc = event.value <= 100;", digitsOnly + ' ' + dollars));
    EXPECT_TRUE(bridge->executeValidateEvent(field(u"A"_s), u"42"_s));
    EXPECT_FALSE(bridge->executeValidateEvent(field(u"A"_s), u"420"_s));

    // A digit typed after the 1 that is already there, with an empty selection at position 1. A
    // field with a keystroke script gives a result to look into, whose rc holds the decision; a
    // field without one gives a result that is itself false.
    const auto typed = bridge->executeKeystrokeEvent(field(u"B"_s), u"7"_s, {}, false, u"1"_s, 1, 1);
    ASSERT_TRUE(typed);
    EXPECT_TRUE(typed->rc);
    EXPECT_EQ(typed->selStart, 1);
    const auto refused = bridge->executeKeystrokeEvent(field(u"B"_s), u"x"_s, {}, false, u"1"_s, 1, 1);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->rc);
    EXPECT_EQ(bridge->executeFormatEvent(field(u"B"_s), u"12"_s), u"$12"_s);

    // A validate script that throws refuses, even after accepting.
    open(PageViewFixtures::formWithCalculation(sumOfAAndB, "event.rc = true; throw new Error\\(\"no\"\\);"));
    EXPECT_FALSE(bridge->executeValidateEvent(field(u"A"_s), u"1"_s));
}

// A calculated value and a value entered from outside the window show as their fields' format
// scripts write them; the stored values stay as they are.
TEST_F(FormScriptBridgeTest, CalculatedAndEnteredValuesShowFormatted)
{
    const QByteArray dollars = "event.value = \"$\" + event.value;";
    // A gets no validate script, B's format action is passed as a raw dictionary entry, and SUM's
    // format script as bare code that the fixture wraps itself.
    open(PageViewFixtures::formWithCalculation(sumOfAAndB, {}, "/F << /S /JavaScript /JS (" + dollars + ") >>", dollars));
    // Reads what the widget draws rather than what it stores: its appearance is taken as a
    // document and the text of the first page returned. A widget without an appearance gives an
    // empty text.
    const auto shownText = [this](const QString &name) {
        const auto drawing = std::dynamic_pointer_cast<QBPDFAnnotation>(field(name)->pdfImprint())->document();
        return drawing ? drawing->pageAtIndex(0)->pageString().trimmed() : QString();
    };
    // A stays empty, so SUM is 12 from B alone. Both fields then store 12 and draw $12.
    ASSERT_TRUE(bridge->enterValue(field(u"B"_s), u"B"_s, u"12"_s));
    runQueued();
    EXPECT_EQ(value(u"B"_s), u"12"_s);
    EXPECT_EQ(shownText(u"B"_s), u"$12"_s);
    EXPECT_EQ(value(u"SUM"_s), u"12"_s);
    EXPECT_EQ(shownText(u"SUM"_s), u"$12"_s);
}

TEST_F(FormScriptBridgeTest, ScriptsReachNoFileOrNetworkObjects)
{
    open(PageViewFixtures::formWithCalculation(sumOfAAndB));
    FormScriptContext *context = bridge->javaScript();
    ASSERT_TRUE(context);
    for (const char *name : {"XMLHttpRequest", "require", "Qt", "setTimeout", "fetch", "print", "gc"}) {
        // The event lives for one turn of the loop and is cleared from the context before it ends.
        // What the script assigned is read from this local object afterwards.
        ScriptEvent event = ScriptEvent::calculateEvent(nullptr, field(u"SUM"_s));
        context->injectEvent(event);
        // typeof yields "undefined" for a name that was never declared, where reading the name
        // itself would throw.
        context->executeJavaScript(u"event.value = typeof %1;"_s.arg(QLatin1String(name)));
        context->clearEvent();
        EXPECT_EQ(event.value, u"undefined"_s) << name;
    }
}

// folvexdoc run with these variables set.
ToolRun folvexdocWith(const QStringList &arguments, const QList<std::pair<QString, QString>> &variables)
{
    // Starts from the test's own environment, so that the tool keeps what it needs to run and just
    // the given variables are added or replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(FOLVEXDOC_PATH), arguments);
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class FormCommandTest : public FolderTest
{
};

TEST_F(FormCommandTest, FillsAndCalculatesAsTheViewDoes)
{
    const QString source = file(u"form.pdf"_s, PageViewFixtures::formWithCalculation(sumOfAAndB));
    const QStringList set{u"--set"_s, u"A"_s, u"2"_s, u"--set"_s, u"B"_s, u"3"_s};
    const ToolRun run = folvexdoc(QStringList{u"form"_s, source, u"-o"_s, path(u"out.pdf"_s)} + set);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The changes are made in the order of the options, and the sum follows from both: 2 + 3 = 5.
    EXPECT_EQ(run.out, u"field A 2\nfield B 3\nfield SUM 5\n"_s);
    // The saved file keeps the values.
    EXPECT_EQ(folvexdoc({u"fields"_s, path(u"out.pdf"_s)}).out.count(u"= 5"_s), 1);

    // An empty field is printed as a dash; without scripts nothing fills SUM.
    EXPECT_EQ(folvexdoc(QStringList{u"form"_s, source, u"--no-scripts"_s} + set).out,
              u"field A 2\nfield B 3\nfield SUM -\n"_s);

    const QString looping = file(u"loop.pdf"_s, PageViewFixtures::formWithCalculation("while \\(true\\) {}"));
    // The endless calculation is stopped and its field left empty.
    const ToolRun stopped = folvexdoc(QStringList{u"form"_s, looping} + set);
    EXPECT_EQ(stopped.out, u"field A 2\nfield B 3\nfield SUM -\n"_s);

    // A name that the form does not have fails with status 1, while a call without anything to set
    // fails with status 2.
    EXPECT_EQ(folvexdoc({u"form"_s, source, u"--set"_s, u"C"_s, u"1"_s}).status, 1);
    EXPECT_EQ(folvexdoc({u"form"_s, source}).status, 2);
}

// The script engine and the QML libraries it brings are loaded by the commands that run scripts,
// and by no other: the dynamic loader names every file it maps. (The network libraries come with
// the tool itself, whose convert command speaks to the conversion service.)
TEST_F(FormCommandTest, OnlyScriptsLoadTheScriptEngine)
{
    const QString source = file(u"form.pdf"_s, PageViewFixtures::formWithCalculation(sumOfAAndB));
    // With this setting the loader writes its listing to standard error, which is why err is
    // searched below and not out.
    const QList<std::pair<QString, QString>> listFiles{{u"LD_DEBUG"_s, u"files"_s}};
    const QStringList scriptLibraries{u"libFolvexScriptRuntime"_s, u"libQt6Qml"_s};
    const QString opened = folvexdocWith({u"open"_s, source}, listFiles).err;
    // Guards the checks below: with an empty listing, the test that a library is absent would pass
    // without proving anything.
    ASSERT_TRUE(opened.contains(u"libQBPDFKit"_s)) << "the loader listed no files";
    const QString filled = folvexdocWith({u"form"_s, source, u"--set"_s, u"A"_s, u"2"_s}, listFiles).err;
    for (const QString &library : scriptLibraries) {
        EXPECT_FALSE(opened.contains(library)) << library.toStdString();
        EXPECT_TRUE(filled.contains(library)) << library.toStdString();
    }
}

// Run with an engine library that has no script runtime beside it, the form command fails
// with the reason, and without scripts it fills the form as before.
TEST_F(FormCommandTest, AMissingScriptRuntimeIsAnError)
{
    const QString source = file(u"form.pdf"_s, PageViewFixtures::formWithCalculation(sumOfAAndB));
    const QString engine = QFileInfo(QStringLiteral(QBPDFKIT_LIBRARY_PATH)).fileName();
    // A link in an otherwise separate folder: the engine is found there, but nothing lies beside
    // it. The error expected below names the link's folder, not the one the link points to.
    ASSERT_TRUE(QFile::link(QStringLiteral(QBPDFKIT_LIBRARY_PATH), path(engine)));
    const QString folder = QFileInfo(path(engine)).absolutePath();
    const QList<std::pair<QString, QString>> elsewhere{{u"LD_LIBRARY_PATH"_s, folder}};
    const QStringList set{u"--set"_s, u"A"_s, u"2"_s};
    const ToolRun failed = folvexdocWith(QStringList{u"form"_s, source} + set, elsewhere);
    EXPECT_EQ(failed.status, 1);
    // (The last line: the environment may add warnings of its own before it.)
    EXPECT_EQ(failed.err.trimmed().split(u'\n').last(),
              u"The script runtime cannot be loaded: %1/folvex/libFolvexScriptRuntime.so is missing"_s.arg(folder));
    // Same folder as in the failing run, so the missing runtime matters only when scripts are
    // wanted. Just A is set, and B and SUM stay empty.
    const ToolRun filled = folvexdocWith(QStringList{u"form"_s, source, u"--no-scripts"_s} + set, elsewhere);
    EXPECT_EQ(filled.status, 0) << filled.err.toStdString();
    EXPECT_EQ(filled.out, u"field A 2\nfield B -\nfield SUM -\n"_s);
}


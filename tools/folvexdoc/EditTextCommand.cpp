/*
 * Edits one text box by replaying clicks, typing, key presses and undo through a TextEditSession.
 * The options and the object are checked first, then runSteps feeds the remaining words to the
 * session one step at a time. The session is committed before the document is saved, and the
 * resulting text and box are printed last. A bad step throws in the middle of the run, before
 * commit and save, so no output is written then.
 */
#include "DocCommand.h"
#include "ImprintCommandSupport.h"
#include "OpenedDocument.h"

#include "model/document/RZPDFDocument.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/page/RZPDFPage.h"

#include <QTextDocument>

namespace {

// The names must match exactly, including the capital: "Left" is found, "left" is a usage error.
TextEditSession::Key keyNamed(const QString &name)
{
    using Key = TextEditSession::Key;
    static const QHash<QString, Key> keys{
        {QStringLiteral("Left"), Key::Left},         {QStringLiteral("Right"), Key::Right},
        {QStringLiteral("Up"), Key::Up},             {QStringLiteral("Down"), Key::Down},
        {QStringLiteral("Home"), Key::Home},         {QStringLiteral("End"), Key::End},
        {QStringLiteral("Backspace"), Key::Backspace}, {QStringLiteral("Delete"), Key::Delete},
        {QStringLiteral("Return"), Key::Return}};
    const auto found = keys.constFind(name);
    if (found == keys.cend())
        throw DocUsageError{QStringLiteral("unknown key %1").arg(name)};
    return *found;
}

double numberAt(const QStringList &steps, qsizetype at)
{
    bool ok = false;
    // value() gives an empty string past the end of the list, so a missing coordinate fails like
    // an unreadable one instead of reading out of range.
    const double value = steps.value(at).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw DocUsageError{QStringLiteral("click needs X Y")};
    return value;
}

// Runs the steps through an editing session, as a user in the box would.
void runSteps(TextEditSession &session, const QStringList &steps)
{
    // The loop has no increment of its own, so each branch has to move past its own words; a new
    // branch that forgets this would never end.
    for (qsizetype at = 0; at < steps.size();) {
        const QString &step = steps.at(at);
        if (step == QLatin1String("click")) {
            const QPointF point(numberAt(steps, at + 1), numberAt(steps, at + 2));
            at += 3;
            bool counted = false;
            // The count is optional and recognised by being a whole number. In "click 10 20 2" the
            // 2 is consumed as a double click; in "click 10 20 type hi" the word "type" does not
            // read as a number, stays for the next round, and the click is single. A count of 5 is
            // clamped to 3.
            const int count = steps.value(at).toInt(&counted);
            if (counted)
                ++at;
            session.click(point, counted ? std::clamp(count, 1, 3) : 1);
        } else if (step == QLatin1String("type") && at + 1 < steps.size()) {
            session.insertText(steps.at(at + 1));
            at += 2;
        } else if (step == QLatin1String("key") && at + 1 < steps.size()) {
            session.key(keyNamed(steps.at(at + 1)));
            at += 2;
        } else if (step == QLatin1String("undo")) {
            session.undo();
            ++at;
        } else {
            // This also catches "type" or "key" as the last word, where the argument is missing.
            throw DocUsageError{QStringLiteral("unknown or incomplete step %1").arg(step)};
        }
    }
}

int runEditText(QStringList arguments, const OpenAnswers &answers)
{
    const QString out = DocArgs::takeOption(arguments, QStringLiteral("-o"));
    const qsizetype pageNumber = DocArgs::takePageNumber(arguments);
    const auto index = ImprintArgs::takeNumber(arguments, QStringLiteral("--index"));
    if (out.isEmpty() || pageNumber == 0 || !index || arguments.isEmpty())
        throw DocUsageError{QStringLiteral("edit-text needs FILE, -o OUT, --page N and --index I")};
    const QString file = arguments.takeFirst();
    const OpenedDocument opened = openDocument(file, answers);
    const auto page = ImprintArgs::page(*opened.document, pageNumber);
    // The cast gives null for an object of another kind, which is reported below as a failure of
    // the operation and not as a usage error.
    const auto text = std::dynamic_pointer_cast<RZPDFTextImprint>(ImprintArgs::imprint(*page, qsizetype(*index)));
    if (!text)
        throw DocFailure{QStringLiteral("Object %1 is not a text box.").arg(qsizetype(*index))};
    TextEditSession session(text);
    runSteps(session, arguments);
    session.commit();
    saveDocument(*opened.document, out);
    // The box is read after the commit, so the printed bounds belong to the edited text.
    const QRectF box = text->geometry().drawnBounds();
    writeLine(QStringLiteral("text ") + text->textStorage().toPlainText());
    writeLine(QStringLiteral("box %1 %2 %3 %4")
                  .arg(twoDecimals(box.left()), twoDecimals(box.top()), twoDecimals(box.right()),
                       twoDecimals(box.bottom())));
    return 0;
}

const DocCommand editTextCommand("edit-text", "edit-text FILE -o OUT --page N --index I STEP...",
                                 "edits a text box: click X Y [COUNT], type T, key K, undo", runEditText,
                                 DocCommand::Needs::Gui);

} // namespace

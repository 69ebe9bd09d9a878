/*
 * Sets what the application's model makes of a PDF beside what poppler and qpdf read in the same
 * file, and throws a SequenceBreak at the first mismatch. stateOf boils a document down to a
 * ModelState; the checks on files open them afresh through openFile, take the state of the result
 * and compare it with the state they were given or with that of a second file. After that the
 * command line tools give their own view of the file. No state is kept between checks, and an
 * empty password means that none is used.
 */
#include "SequenceChecks.h"

#include "model/ModelFixtures.h"
#include "model/ToolProcess.h"

#include "model/document/OpenConversation.h"
#include "model/document/RZPDFDocument.h"
#include "model/imprints/ImprintGeometry.h"
#include "model/imprints/ImprintStoredForm.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFPage.h"
#include "model/sidebar/OutlineModel.h"
#include "services/pageview/ScriptField.h"

#include <QBPDFKit/page/QBPDFPage.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The noreturn mark lets the checks go on below a call without a return of their own: what follows
// the call is reached only when the condition held.
[[noreturn]] void fail(const QString &check, const QString &detail)
{
    throw SequenceBreak{check, detail};
}

// qpdf takes the password joined to its option in one argument, while poppler's tools take it as
// an argument of its own. Without a password the option is left out altogether.
QStringList qpdfPassword(const QString &password)
{
    return password.isEmpty() ? QStringList() : QStringList{u"--password="_s + password};
}

// The files are opened with their owner password.
QStringList popplerPassword(const QString &password)
{
    return password.isEmpty() ? QStringList() : QStringList{u"-opw"_s, password};
}

// Every "N G R" a JSON value of qpdf holds.
void collectReferences(const QJsonValue &value, QSet<QString> &references)
{
    // Anchored at both ends, so only a whole value such as "12 0 R" counts, and it is stored as
    // "12/0". In version 2 of qpdf's JSON text strings carry a prefix such as "u:", so a text that
    // happens to read "12 0 R" does not match.
    static const QRegularExpression reference(u"^(\\d+) (\\d+) R$"_s);
    if (value.isString()) {
        if (const auto match = reference.match(value.toString()); match.hasMatch())
            references.insert(match.captured(1) + u'/' + match.captured(2));
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collectReferences(item, references);
    } else if (value.isObject()) {
        for (const QJsonValue &item : value.toObject())
            collectReferences(item, references);
    }
}

// qpdf --check passes, and every object the file refers to is in it: qpdf reads a reference to
// an object the file lacks as null and --check passes, so the references its JSON shows are
// matched against the cross-reference table it lists.
void qpdfFindsEveryObject(const QString &path, const QString &password)
{
    const QStringList secret = qpdfPassword(password);
    // One run gives both the verdict and the listing parsed below. qpdf ends with a status other
    // than 0 on mere warnings too, so these fail the check as well.
    const ToolRun check = runProgram(u"qpdf"_s, secret + QStringList{u"--check"_s, u"--show-xref"_s, path});
    if (check.status != 0)
        fail(u"qpdf --check"_s, (check.out + check.err).trimmed().right(300));
    QSet<QString> present;
    // Takes "12/0" from a line such as "12/0: uncompressed; offset = 4711", the same spelling
    // collectReferences builds. Without the multiline option ^ would match only at the very start
    // of the output and the other objects would all seem missing.
    static const QRegularExpression entry(u"^(\\d+)/(\\d+): (uncompressed|compressed)"_s,
                                          QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(check.out); it.hasNext();) {
        const auto match = it.next();
        present.insert(match.captured(1) + u'/' + match.captured(2));
    }
    // Stream data is left out because references stand in the dictionaries, which are listed all
    // the same.
    const ToolRun json = runProgram(u"qpdf"_s, secret + QStringList{u"--json=2"_s, u"--json-key=qpdf"_s,
                                                                    u"--json-stream-data=none"_s, path});
    const QJsonArray qpdf = QJsonDocument::fromJson(json.out.toUtf8()).object().value(u"qpdf"_s).toArray();
    QSet<QString> references;
    // The array holds a header at 0 and the map of objects at 1. The trailer is an entry of that
    // map, so what it refers to is checked too.
    const QJsonObject objects = qpdf.at(1).toObject();
    for (auto it = objects.begin(); it != objects.end(); ++it)
        collectReferences(it.value(), references);
    QStringList missing;
    for (const QString &reference : std::as_const(references))
        if (!present.contains(reference))
            missing.append(reference);
    if (!missing.isEmpty()) {
        // A QSet has no fixed order, so sorting keeps the message the same from run to run. The
        // sort is by text: "10/0" comes before "9/0".
        missing.sort();
        fail(u"dangling references"_s, u"objects missing: %1"_s.arg(missing.join(u", "_s)));
    }
}

// The pages poppler draws, one image each, at a small resolution.
QList<QImage> popplerPages(const QString &path, const QString &password, const QString &prefix)
{
    // At 24 dpi a page of 612 by 792 points becomes 204 by 264 pixels.
    runProgram(u"pdftoppm"_s, popplerPassword(password) + QStringList{u"-r"_s, u"24"_s, u"-png"_s, path, prefix});
    QList<QImage> pages;
    QDir folder = QFileInfo(prefix).dir();
    QStringList names = folder.entryList({QFileInfo(prefix).fileName() + u"-*.png"_s}, QDir::Files, QDir::Name);
    // pdftoppm pads the numbers to one width, so the names sort in page order.
    for (const QString &name : names) {
        pages.append(QImage(folder.filePath(name)).convertToFormat(QImage::Format_RGB32));
        // Removed once read, or a later call with the same prefix would pick up pages left over
        // from a longer document.
        QFile::remove(folder.filePath(name));
    }
    return pages;
}

} // namespace

// Meant for states known to differ: whatever the page count and the pages do not explain is put
// down to the outline, so two equal states would still yield the outline message.
QString ModelState::differenceFrom(const ModelState &other) const
{
    if (texts.size() != other.texts.size())
        return u"%1 pages, not %2"_s.arg(texts.size()).arg(other.texts.size());
    for (qsizetype index = 0; index < texts.size(); ++index) {
        // The strings go in through one arg call, so a page text that itself holds "%3" is not
        // taken for a place to fill.
        if (texts.at(index) != other.texts.at(index) || shapes.at(index) != other.shapes.at(index))
            return u"page %1: \"%2\" %3, not \"%4\" %5"_s.arg(index + 1)
                .arg(texts.at(index).left(60), shapes.at(index), other.texts.at(index).left(60), other.shapes.at(index));
    }
    return u"%1 outline items, not %2"_s.arg(outlineItems).arg(other.outlineItems);
}

// Adds one text and one shape per page, which keeps both lists the same length, as differenceFrom
// needs. The document must be owned by a shared_ptr, since the outline is read through
// shared_from_this.
ModelState SequenceChecks::stateOf(RZPDFDocument &document)
{
    ModelState state;
    for (const auto &page : document.pages()) {
        const auto pdfPage = page->pdfPage();
        pdfPage->prepareForSelection();
        state.texts.append(ModelFixtures::withoutWhiteSpace(pdfPage->pageString()));
        QStringList objects;
        for (const auto &item : *page->imprints()) {
            // On a grid of 2 points: a save and a read may move a box by a fraction of one.
            const QRectF bounds = item->geometry().bounds();
            // Halved and rounded, an x of 72 and one of 72.4 both give 36. An unlocked object of
            // kind 3 at 72,100, sized 50 by 20 and without a field name, reads "3@36,50,25,10=".
            const QRect box(qRound(bounds.x() / 2), qRound(bounds.y() / 2), qRound(bounds.width() / 2),
                            qRound(bounds.height() / 2));
            objects.append(u"%1@%2,%3,%4,%5%6=%7"_s.arg(int(item->kind()))
                               .arg(box.x())
                               .arg(box.y())
                               .arg(box.width())
                               .arg(box.height())
                               .arg(item->storedForm().locked() ? u"L"_s : QString(),
                                    item->fieldName() ? ScriptField::valueText(item.get()) : QString()));
        }
        const QSizeF size = page->bounds().size();
        // The objects are joined in the order the page holds them, so a changed order is a changed
        // shape. They are filled in last, or a "%1" inside a field's value could be replaced by a
        // later arg.
        state.shapes.append(u"%1 %2x%3 [%4]"_s.arg(page->rotationAngle())
                                .arg(qRound(size.width()))
                                .arg(qRound(size.height()))
                                .arg(objects.join(u' ')));
    }
    state.outlineItems = qsizetype(OutlineModel(document.shared_from_this()).itemsInTreeOrder().size());
    return state;
}

// The callbacks only note a failure; it is thrown after read has returned, so the exception does
// not pass through the conversation.
std::shared_ptr<RZPDFDocument> SequenceChecks::openFile(const QString &path, const QString &password)
{
    std::optional<QString> failure;
    OpenConversation::Answerer answerer;
    answerer.askRepair = [](OpenConversation &conversation) { conversation.answerRepair(true); };
    answerer.askPassword = [&password, &failure](OpenConversation &conversation, const std::optional<QString> &) {
        // Being asked again means the password was wrong. Leaving the question unanswered stops
        // here instead of offering the same password over and over.
        if (conversation.passwordTries() > 0 || password.isEmpty())
            failure = u"the password does not open it"_s;
        else
            conversation.answerPassword(password);
    };
    answerer.opened = [](OpenConversation &) {};
    answerer.failed = [&failure](OpenConversation &, const std::optional<DocumentAlert> &error) {
        failure = error ? error->oneLine() : u"it does not open"_s;
    };
    OpenConversation conversation(RZPDFDocument::create(), std::move(answerer));
    conversation.read(path);
    if (failure)
        fail(u"open"_s, u"%1: %2"_s.arg(QFileInfo(path).fileName(), *failure));
    return conversation.document();
}

// The page counts must agree before the texts are compared, since both lists are read by the same
// index. Shapes and the outline are not compared here.
void SequenceChecks::savedFile(const QString &path, const QString &password, const ModelState &model)
{
    const ModelState file = stateOf(*openFile(path, password));
    if (file.texts.size() != model.texts.size())
        fail(u"page count"_s, u"the file has %1 pages, the model %2"_s.arg(file.texts.size()).arg(model.texts.size()));
    for (qsizetype index = 0; index < file.texts.size(); ++index)
        if (file.texts.at(index) != model.texts.at(index))
            fail(u"page text"_s, u"page %1: the file has \"%2\", the model \"%3\""_s.arg(index + 1)
                                     .arg(file.texts.at(index).left(80), model.texts.at(index).left(80)));
    // pdftotext ends every page with a form feed.
    const ToolRun text = runProgram(u"pdftotext"_s, popplerPassword(password) + QStringList{path, u"-"_s});
    // Output on standard error is enough to fail, even with status 0, as poppler reports there
    // damage it can work around.
    if (!text.err.isEmpty() || text.status != 0)
        fail(u"poppler"_s, text.err.trimmed().left(300));
    if (text.out.count(u'\f') != model.texts.size())
        fail(u"poppler"_s, u"pdftotext finds %1 pages, the model %2"_s.arg(text.out.count(u'\f')).arg(model.texts.size()));
    qpdfFindsEveryObject(path, password);
}

// With both flags false, say after a change that was taken back by a second one, the mark may
// stand either way, but closingAsks still has to agree with it.
void SequenceChecks::editedMark(const RZPDFDocument &document, bool closingAsks, bool differs, bool untouched)
{
    const bool edited = document.isDocumentEdited();
    if (differs && !edited)
        fail(u"edited mark"_s, u"the model differs from the file but the document is not marked edited"_s);
    if (untouched && edited)
        fail(u"edited mark"_s, u"nothing changed since the file was read or written, yet the document is marked edited"_s);
    if (closingAsks != edited)
        fail(u"closing"_s, edited ? u"closing would not ask about the changes"_s : u"closing would ask with nothing to save"_s);
}

// Of the two states only the texts are compared; how the pages look is left to the images poppler
// draws into the folder.
void SequenceChecks::sameAsOriginal(const QString &undone, const QString &undonePassword, const QString &original,
                                    const QString &originalPassword, const QString &folder)
{
    const ModelState before = stateOf(*openFile(original, originalPassword));
    const ModelState after = stateOf(*openFile(undone, undonePassword));
    if (after.texts != before.texts)
        fail(u"undone text"_s, u"after undoing everything the pages' texts differ from the original's"_s);
    // Different prefixes keep the two sets of images apart in the one folder.
    const QList<QImage> was = popplerPages(original, originalPassword, folder + u"/original"_s);
    const QList<QImage> is = popplerPages(undone, undonePassword, folder + u"/undone"_s);
    if (was.size() != is.size())
        fail(u"undone pages"_s, u"%1 pages drawn, the original %2"_s.arg(is.size()).arg(was.size()));
    // A page of 204 by 264 pixels has 53,856 of them, so up to 538 may fall outside the tolerance
    // before the page counts as changed.
    for (qsizetype index = 0; index < was.size(); ++index)
        if (shareOfPixelsWithin10Percent(was.at(index), is.at(index)) < 0.99)
            fail(u"undone drawing"_s, u"page %1 is drawn unlike the original's"_s.arg(index + 1));
}

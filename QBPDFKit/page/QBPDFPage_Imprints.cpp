#include <QBPDFKit/page/QBPDFPage.h>
#include "page/QBPDFPagePrivate.h"

#include "page/PageAnnotations.h"
#include "page/PageSeldomState.h"
#include "page/StoredImprintReader.h"

#include <QBPDFKit/page/QBPDFImprint.h>
#include <QBPDFKit/support/NotificationCenter.h>
#include <QBPDFKit/support/UndoManager.h>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

// The page's objects are one list in drawing order: the stored page objects read at open, then
// the annotations once gathered, then whatever editing adds. Every reader gets a copy taken
// under imprintsLock, so that no caller walks the list while another thread changes it.

bool QBPDFPage::setupImprints()
{
    qbpdf::StoredImprintReader reader(pageDictionary());
    const auto imprints = reader.readImprints();
    qbpdf::PageSeldomState &seldom = d->seldom();
    {
        std::lock_guard guard(seldom.imprintsLock);
        seldom.imprints.append(imprints);
    }
    seldom.imprintFormNames.append(reader.readNames());
    return !imprints.isEmpty();
}

QList<std::shared_ptr<QBPDFImprint>> QBPDFPage::imprints()
{
    processAnnotations();
    qbpdf::PageSeldomState &seldom = d->seldom();
    std::lock_guard guard(seldom.imprintsLock);
    return seldom.imprints;
}

QList<std::shared_ptr<QBPDFImprint>> QBPDFPage::contentImprints() const
{
    QList<std::shared_ptr<QBPDFImprint>> stored;
    qbpdf::PageSeldomState *seldom = d->seldomIfMade();
    if (!seldom)
        return stored;
    std::lock_guard guard(seldom->imprintsLock);
    for (const auto &imprint : std::as_const(seldom->imprints)) {
        if (imprint->imprintType() == 1)
            stored.append(imprint);
    }
    return stored;
}

bool QBPDFPage::hasImprints() const
{
    return qbpdf::StoredImprintReader(pageDictionary()).hasImprints();
}

void QBPDFPage::addImprint(const std::shared_ptr<QBPDFImprint> &imprint)
{
    insertImprint(imprint, std::numeric_limits<qsizetype>::max());
}

void QBPDFPage::insertImprint(const std::shared_ptr<QBPDFImprint> &imprint, qsizetype index, bool registersUndo)
{
    if (!imprint)
        return;
    editImprints(
        [&](QList<std::shared_ptr<QBPDFImprint>> &imprints) {
            imprints.insert(std::clamp(index, qsizetype(0), imprints.size()), imprint);
        },
        registersUndo);
    associateImprintWithPage(imprint);
}

void QBPDFPage::removeImprint(const std::shared_ptr<QBPDFImprint> &imprint, bool registersUndo)
{
    editImprints([&](QList<std::shared_ptr<QBPDFImprint>> &imprints) { imprints.removeAll(imprint); },
                 registersUndo);
}

void QBPDFPage::removeImprintAtIndex(qsizetype index)
{
    editImprints([&](QList<std::shared_ptr<QBPDFImprint>> &imprints) {
        if (index >= 0 && index < imprints.size())
            imprints.removeAt(index);
    });
}

void QBPDFPage::associateImprintWithPage(const std::shared_ptr<QBPDFImprint> &imprint)
{
    qbpdf::pageAnnotationFunctions().associateWithPage(imprint, shared_from_this());
}

void QBPDFPage::setPageImprints(const QList<std::shared_ptr<QBPDFImprint>> &imprints)
{
    editImprints([&](QList<std::shared_ptr<QBPDFImprint>> &list) { list = imprints; });
}

void QBPDFPage::editImprints(const std::function<void(QList<std::shared_ptr<QBPDFImprint>> &)> &edit,
                             bool registersUndo)
{
    // Indexes count in the whole list, annotations included; and a list edited before the
    // annotations were read would have them appended behind the edit.
    processAnnotations();
    qbpdf::PageSeldomState &seldom = d->seldom();
    QList<std::shared_ptr<QBPDFImprint>> before;
    {
        std::lock_guard guard(seldom.imprintsLock);
        before = seldom.imprints;
        edit(seldom.imprints);
        if (seldom.imprints == before)
            return;
    }
    // Undoing puts the list back through this same path, which registers the redo.
    if (registersUndo) {
        undoManager().registerUndo([weakPage = weak_from_this(), before] {
            if (const auto page = weakPage.lock())
                page->setPageImprints(before);
        });
    }
    qbpdf::NotificationCenter::defaultCenter().post(u"imprints"_s, shared_from_this());
}

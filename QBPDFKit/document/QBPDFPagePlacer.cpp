/*
 * Builds a new document whose pages show pages of other documents as form XObjects. beginPage
 * opens a page, beginGroup, endGroup and placePage append operators to its content, and the next
 * beginPage or write closes it through finishPage. All forms and pages go into one blank document,
 * and a source page placed again reuses the form made for it the first time. Without an open page,
 * groups and placements have no effect. write swaps the blank document's own pages for the built
 * ones and saves.
 */
#include <QBPDFKit/document/QBPDFPagePlacer.h>

#include "document/QBPDFDocumentDetail.h"
#include "page/SubtreeCopier.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectReal.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QIODevice>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The transform from the page's user space to its upright visible area at the origin: the
// clockwise turn that its Rotate asks for.
QTransform uprightTransform(const QRectF &box, quint64 angle)
{
    const double x0 = box.x();
    const double y0 = box.y();
    // Adding 45 before the division rounds to the nearest quarter turn: 90 gives 135 / 90 = 1, 270
    // gives 315 / 90 = 3, and 350 gives 395 / 90 = 4, which % 4 brings back to 0.
    switch ((angle + 45) / 90 % 4) {
    case 1:
        // x' = y - y0 and y' = x0 + width - x. For a box at (10, 20) of 200 by 100, the lower left
        // corner goes to (0, 200) and the lower right one to (0, 0), so the result is 100 wide and
        // 200 high.
        return {0, -1, 1, 0, -y0, x0 + box.width()};
    case 2:
        return {-1, 0, 0, -1, x0 + box.width(), y0 + box.height()};
    case 3:
        // x' = y0 + height - y and y' = x - x0: in the same box the lower left corner goes to
        // (100, 0), the lower right one of the turned page.
        return {0, 1, -1, 0, y0 + box.height(), -x0};
    default:
        return QTransform::fromTranslate(-x0, -y0);
    }
}

QBPDFObjectPtr matrixArray(const QTransform &m)
{
    // Qt and PDF both multiply a row vector by the matrix, so the six numbers go over in this
    // order without transposing.
    return QBPDFMakeArray({QBPDFMakeReal(m.m11()), QBPDFMakeReal(m.m12()), QBPDFMakeReal(m.m21()),
                           QBPDFMakeReal(m.m22()), QBPDFMakeReal(m.dx()), QBPDFMakeReal(m.dy())});
}

} // namespace

struct QBPDFPagePlacer::Private
{
    // The open page as plain values; its content stream and dictionary enter the document only in
    // finishPage.
    struct PageBeingBuilt
    {
        QSizeF size;
        QByteArray content;
        // Keyed by resource name (P0, P1 and so on), unlike Private::forms, which is keyed by
        // source page and outlives the page.
        QBPDFDictionaryMap forms;
        QBPDFDictionaryMap graphicsStates;
        // The number of q operators written by beginGroup that still lack their Q.
        int openGroups = 0;
    };

    // The copier's callbacks capture this object's address, so a Private must not be copied or
    // moved once made.
    Private()
        : document(QBPDFDocument::blankDocument())
        , holder(qbpdf::objectHolder(document))
        , templatePages(document->pages())
        , copier(holder, [this] { return reserve(); }, [this](const QBPDFObjectPtr &object) { keep(object); })
    {
    }

    quint32 reserve() { return qbpdf::documentDetail(*document).reserveObjectNumber(); }
    void keep(const QBPDFObjectPtr &object) { document->setObject(object, object->objectNumber(), 0); }
    // Stores a copy of the object under a fresh number and returns a reference to that copy; the
    // object passed in is not the one the document holds.
    std::shared_ptr<QBPDFObjectReference> registered(const QBPDFObjectPtr &object)
    {
        const quint32 objectNumber = reserve();
        keep(object->copyWithDocument(holder, objectNumber, 0));
        return QBPDFMakeReferenceWithID(holder, objectNumber, 0);
    }

    std::shared_ptr<QBPDFObjectReference> formFor(QBPDFPage &page);
    // Returns the stream whose stored bytes become the form's content, and adds to `form` the
    // filter entries needed to decode them.
    std::shared_ptr<QBPDFObjectStream> contentOf(const QBPDFObjectDictionary &page, QBPDFDictionaryMap &form);
    // The graphics state operator that sets the opacity and blend mode; none when both are the
    // defaults.
    QByteArray graphicsStateFor(double opacity, const QString &blendMode);
    QBPDFObjectPtr resources() const;
    void finishPage();

    // The next three members are initialized from this one or from holder, in order of
    // declaration, so their order here matters.
    std::shared_ptr<QBPDFDocument> document;
    std::shared_ptr<qbpdf::IndirectObjectHolder> holder;
    QList<std::shared_ptr<QBPDFPage>> templatePages;
    qbpdf::SubtreeCopier copier;
    // The form of each source page placed, its dictionary kept alive as the key's owner.
    std::map<const QBPDFObjectDictionary *, std::pair<std::shared_ptr<QBPDFObjectDictionary>,
                                                      std::shared_ptr<QBPDFObjectReference>>> forms;
    // Empty until the first beginPage and again after each finishPage.
    std::optional<PageBeingBuilt> current;
    QList<std::shared_ptr<QBPDFPage>> pages;
};

std::shared_ptr<QBPDFObjectStream> QBPDFPagePlacer::Private::contentOf(const QBPDFObjectDictionary &page,
                                                                       QBPDFDictionaryMap &form)
{
    const QBPDFObjectPtr contents = page.object(u"Contents"_s);
    const auto single = contents ? contents->asStream() : nullptr;
    if (single && single->object(u"Filter"_s)) {
        // One compressed stream goes as it is stored, with its filters.
        for (const QString &key : {u"Filter"_s, u"DecodeParms"_s}) {
            if (const QBPDFObjectPtr value = single->object(key))
                form.insert(key, copier.copy(value));
        }
        return single;
    }
    // Several streams are one content, joined with white space between them; plain content is
    // compressed on the way.
    const auto array = contents && !single ? contents->asArray() : nullptr;
    QByteArray joined;
    // A page without contents gives a list with one null element, which is skipped; the form then
    // has empty content. Elements that are no streams or do not decode are skipped too.
    for (const QBPDFObjectPtr &element : array ? array->arrayValue() : QBPDFArrayList{single}) {
        const auto stream = element ? element->asStream() : nullptr;
        const auto decoded = stream ? stream->decodedData() : nullptr;
        // Without the line feed, a stream ending in Q and a next one starting with q would read as
        // one operator, Qq.
        if (decoded)
            joined += decoded->data() + '\n';
    }
    // The caller takes only the stored bytes of the returned stream, so the filter has to be named
    // in the form's dictionary here.
    form.insert(u"Filter"_s, QBPDFMakeName(u"FlateDecode"_s));
    return QBPDFMakeStreamByDeflating(joined);
}

std::shared_ptr<QBPDFObjectReference> QBPDFPagePlacer::Private::formFor(QBPDFPage &page)
{
    const auto dictionary = page.pageDictionary();
    if (!dictionary)
        return nullptr;
    // The form stays as it was at the first placement: later changes to the source page's box,
    // rotation or content do not show.
    if (const auto found = forms.find(dictionary.get()); found != forms.end())
        return found->second.second;
    const QRectF box = page.visibleArea();
    // Written as a negation so that a width or height that is not a number is refused as well as
    // zero or a negative one.
    if (!(box.width() > 0) || !(box.height() > 0))
        return nullptr;
    // BBox is in the source page's user space and Matrix moves it upright to the origin, so a
    // placement matrix can start from a page whose lower left corner is (0, 0).
    QBPDFDictionaryMap form{{u"Type"_s, QBPDFMakeName(u"XObject"_s)},
                            {u"Subtype"_s, QBPDFMakeName(u"Form"_s)},
                            {u"FormType"_s, QBPDFMakeInteger(1)},
                            {u"BBox"_s, QBPDFObjectArrayFromRect(box)},
                            {u"Matrix"_s, matrixArray(uprightTransform(box, page.rotationAngle()))}};
    // A page may inherit its resources from the page tree. A form stands outside that tree, so it
    // needs its own entry, even an empty one.
    const QBPDFObjectPtr resources = dictionary->objectFromAncestorsForKey(u"Resources"_s);
    form.insert(u"Resources"_s, resources && resources->asDictionary() ? copier.copy(resources) : QBPDFMakeDictionary({}));
    if (const QBPDFObjectPtr group = dictionary->object(u"Group"_s))
        form.insert(u"Group"_s, copier.copy(group));
    // Has to run before the stream is made from `form`, since it adds the filter entries to it.
    const auto content = contentOf(*dictionary, form);
    const QByteArray bytes = content->storedBytes();
    form.insert(u"Length"_s, QBPDFMakeInteger(bytes.size()));
    const auto reference = registered(QBPDFMakeStream(form, bytes, {0, quint64(bytes.size())}));
    forms.emplace(dictionary.get(), std::pair(dictionary, reference));
    return reference;
}

// Needs an open page, as the new state is entered in its resources. Opacity outside 0 to 1 is
// clamped, so 1.5 counts as 1 and writes no state.
QByteArray QBPDFPagePlacer::Private::graphicsStateFor(double opacity, const QString &blendMode)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    const bool blends = !blendMode.isEmpty() && blendMode != u"Normal"_s;
    if (opacity == 1 && !blends)
        return {};
    QBPDFDictionaryMap state{{u"Type"_s, QBPDFMakeName(u"ExtGState"_s)}};
    if (opacity < 1) {
        // CA applies to strokes, ca to fills and images; both are set so that the whole form fades
        // alike.
        state.insert(u"CA"_s, QBPDFMakeReal(opacity));
        state.insert(u"ca"_s, QBPDFMakeReal(opacity));
    }
    if (blends)
        state.insert(u"BM"_s, QBPDFMakeName(blendMode));
    const QString name = u"G"_s + QString::number(current->graphicsStates.size());
    current->graphicsStates.insert(name, QBPDFMakeDictionary(state));
    return QBPDFMakeName(name)->directObject() + " gs ";
}

QBPDFObjectPtr QBPDFPagePlacer::Private::resources() const
{
    QBPDFDictionaryMap entries{{u"XObject"_s, QBPDFMakeDictionary(current->forms)}};
    if (!current->graphicsStates.isEmpty())
        entries.insert(u"ExtGState"_s, QBPDFMakeDictionary(current->graphicsStates));
    return QBPDFMakeDictionary(entries);
}

void QBPDFPagePlacer::Private::finishPage()
{
    if (!current)
        return;
    // Closes the groups left open, so that each q has its Q: two beginGroup calls without an
    // endGroup add two Q lines here.
    for (; current->openGroups > 0; --current->openGroups)
        current->content += "Q\n";
    const QByteArray &bytes = current->content;
    const auto content = registered(QBPDFMakeStream({{u"Length"_s, QBPDFMakeInteger(bytes.size())}}, bytes,
                                                    {0, quint64(bytes.size())}));
    QBPDFDictionaryMap entries{
        {u"Type"_s, QBPDFMakeName(u"Page"_s)},
        {u"MediaBox"_s, QBPDFObjectArrayFromRect(QRectF(QPointF(), current->size))},
        {u"Resources"_s, resources()},
        {u"Contents"_s, content}};
    if (const auto pagesObject = document->pagesObject())
        entries.insert(u"Parent"_s, QBPDFMakeReference(pagesObject));
    const quint32 objectNumber = reserve();
    const auto dictionary = QBPDFMakeDictionaryWithID(entries, holder, objectNumber, 0);
    keep(dictionary);
    // The size before appending is the zero-based index of the new page.
    pages.append(QBPDFPage::pageWithDocument(document, quint32(pages.size()), dictionary));
    current.reset();
}

QBPDFPagePlacer::QBPDFPagePlacer() : d(std::make_unique<Private>()) {}

QBPDFPagePlacer::~QBPDFPagePlacer() = default;

void QBPDFPagePlacer::beginPage(QSizeF size)
{
    // Comes first, since the assignment below would otherwise discard the page still open.
    d->finishPage();
    d->current = Private::PageBeingBuilt{size, {}, {}, {}, 0};
}

void QBPDFPagePlacer::beginGroup(const QTransform &matrix, const std::optional<QRectF> &clip)
{
    if (!d->current)
        return;
    QByteArray &content = d->current->content;
    // The matrix comes before the clip, so the clip rectangle is in the group's own coordinates.
    content += "q " + QBPDFPage::modifyCTMOperationForTransform(matrix) + '\n';
    if (clip) {
        // W n makes the rectangle the clip without painting it; the group's Q lifts it again.
        content += qbpdf::trimmedFloatBytes(clip->x()) + ' ' + qbpdf::trimmedFloatBytes(clip->y()) + ' ' + qbpdf::trimmedFloatBytes(clip->width()) + ' '
            + qbpdf::trimmedFloatBytes(clip->height()) + " re W n\n";
    }
    ++d->current->openGroups;
}

void QBPDFPagePlacer::endGroup()
{
    // A surplus endGroup is ignored, as a Q without its q would make the content invalid.
    if (!d->current || d->current->openGroups == 0)
        return;
    d->current->content += "Q\n";
    --d->current->openGroups;
}

bool QBPDFPagePlacer::placePage(QBPDFPage &page, const QTransform &matrix, double opacity, const QString &blendMode)
{
    const auto form = d->current ? d->formFor(page) : nullptr;
    if (!form)
        return false;
    // Named by the count before inserting, so the first is P0. A page placed twice gets P0 and P1,
    // both referring to the same form.
    const QString name = u"P"_s + QString::number(d->current->forms.size());
    d->current->forms.insert(name, form);
    // The placement's own q and Q keep its opacity, blend mode and matrix from reaching what is
    // drawn next.
    d->current->content += "q " + d->graphicsStateFor(opacity, blendMode) + QBPDFPage::modifyCTMOperationForTransform(matrix)
        + ' ' + QBPDFMakeName(name)->directObject() + " Do Q\n";
    return true;
}

qsizetype QBPDFPagePlacer::pageCount() const
{
    // The open page counts already, since write will finish it.
    return d->pages.size() + (d->current ? 1 : 0);
}

bool QBPDFPagePlacer::write(QIODevice &device)
{
    d->finishPage();
    if (d->pages.isEmpty())
        return false;
    // The template's blank page goes: only the pages made here are written.
    d->document->removeObjectsForPages(d->templatePages);
    d->document->setPages(d->pages);
    // Cleared so that a later write does not remove these pages again.
    d->templatePages.clear();
    d->document->updatePagesObject();
    return d->document->writeChangedDocData(device);
}

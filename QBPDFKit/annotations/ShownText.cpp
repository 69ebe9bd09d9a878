#include <QBPDFKit/annotations/ShownText.h>

#include "annotations/DrawingLift.h"
#include "annotations/FieldChain.h"
#include "annotations/FieldDisplayAppearance.h"
#include "content/ContentTokenizer.h"
#include "page/AppearanceImages.h"

#include <QBPDFKit/annotations/QBPDFAnnotation.h>
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

QBPDFDictionaryMap entriesOf(const QBPDFObjectPtr &object)
{
    const auto dictionary = object ? object->asDictionary() : nullptr;
    return dictionary ? dictionary->dictionaryValue() : QBPDFDictionaryMap();
}

// Readers draw an appearance stream as a form whether it says so or not; the content parser
// enters only forms that do, so one that does not is drawn through a form of the same content.
std::shared_ptr<QBPDFObjectStream> asForm(const std::shared_ptr<QBPDFObjectStream> &appearance)
{
    if (!appearance)
        return nullptr;
    const auto dictionary = appearance->dictionary();
    const QBPDFObjectPtr subtype = dictionary->object(u"Subtype"_s);
    if (QBPDFStringValueOf(subtype ? subtype->resolvedObject() : nullptr) == u"Form"_s)
        return appearance;
    const auto decoded = appearance->canDecodeData() ? appearance->decodedData() : nullptr;
    if (!decoded)
        return nullptr;
    return makeUncompressedFormXObject(decoded->data(), CGRectFromPDFArray(dictionary->object(u"BBox"_s)),
                                       CGAffineTransformFromQBPDFObjectArray(dictionary->object(u"Matrix"_s)),
                                       entriesOf(dictionary->object(u"Resources"_s)));
}

// The form the widget shows, as QBPDFAnnotation::pdfDataForAppearance draws it.
std::shared_ptr<QBPDFObjectStream> shownAppearance(const QBPDFAnnotation &widget)
{
    const auto dictionary = widget.annotDict();
    if (!dictionary->object(u"AP"_s))
        return FieldDisplayAppearance::form(widget);
    return normalAppearanceIn(dictionary, widget.appearance() ? widget.appearance() : dictionary->dictionaryFor(u"AP"_s));
}

QBPDFObjectPtr contentStream(const QByteArray &content)
{
    return QBPDFMakeStream({}, content, {0, quint64(content.size())});
}

// How the content leaves the graphics state stack, as the content parser reads it: the "Q"
// operators with no "q" of the content to restore, and the "q" operators no "Q" closes.
struct StateBalance
{
    qsizetype strayRestores = 0;
    qsizetype unclosedSaves = 0;
};

StateBalance stateBalance(const QBPDFArrayList &contents)
{
    QByteArray content;
    for (const QBPDFObjectPtr &each : contents) {
        const auto stream = each ? each->asStream() : nullptr;
        if (stream && stream->canDecodeData())
            content += stream->decodedData()->data() + ' ';
    }
    StateBalance balance;
    ContentTokenizer tokenizer(content);
    while (const auto token = tokenizer.next()) {
        const QByteArrayView bytes = QByteArrayView(content).sliced(token->start, token->length);
        // "q" glued to the numbers after it is an operator of its own, as the parse reads it.
        const bool glued = (bytes.startsWith('q') || bytes.startsWith('Q')) && bytes.size() > 1 && QBPDFIsNumChar(bytes[1]);
        if (glued)
            tokenizer.setPosition(token->start + 1);
        else if (!token->isOperatorCandidate)
            continue;
        const QByteArrayView name = glued ? bytes.first(1) : bytes;
        if (name == "q")
            ++balance.unclosedSaves;
        else if (name == "Q" && balance.unclosedSaves > 0)
            --balance.unclosedSaves;
        else if (name == "Q")
            ++balance.strayRestores;
        else if (name == "BI")
            tokenizer.skipInlineImage(0);
    }
    return balance;
}

using DrawnLines = QHash<const QBPDFAnnotation *, QStringList>;

// What the fields draw over the page: each visible widget's appearance (or the lines drawn for
// it), named in `forms`, drawn on its rectangle as readers place it.
QByteArray fieldDrawing(QBPDFPage &page, const DrawnLines &drawnLines, const QBPDFDictionaryMap &pageForms,
                        QBPDFDictionaryMap &forms)
{
    QByteArray drawing;
    for (const auto &widget : page.widgets()) {
        if (widget->isHidden() || widget->isNoView())
            continue;
        auto form = asForm(shownAppearance(*widget));
        if (!form && drawnLines.contains(widget.get()))
            form = FieldDisplayAppearance::linesForm(widget->dictionaryRect().size(), drawnLines.value(widget.get()));
        const auto fit = form ? AppearanceImages::fitOnRect(*form, widget->dictionaryRect()) : std::nullopt;
        if (!fit)
            continue;
        QString name = u"FVShownField%1"_s.arg(forms.size());
        while (pageForms.contains(name))
            name += u'_';
        forms.insert(name, form);
        drawing += "q " + QBPDFPage::modifyCTMOperationForTransform(*fit) + " /" + name.toUtf8() + " Do Q\n";
    }
    return drawing;
}

// A stand-in for the page whose content draws the page's own content and then its fields, as
// the page is shown; none when no field draws anything.
std::shared_ptr<QBPDFPage> pageWithFields(QBPDFPage &page, const DrawnLines &drawnLines)
{
    const auto dictionary = page.pageDictionary();
    const auto document = page.pageDocument();
    if (!dictionary || !document)
        return nullptr;
    QBPDFDictionaryMap resources = entriesOf(dictionary->objectFromAncestorsForKey(u"Resources"_s));
    QBPDFDictionaryMap xObjects = entriesOf(resources.value(u"XObject"_s));
    QBPDFDictionaryMap forms;
    const QByteArray drawing = fieldDrawing(page, drawnLines, xObjects, forms);
    if (forms.isEmpty())
        return nullptr;
    xObjects.insert(forms);
    resources.insert(u"XObject"_s, QBPDFMakeDictionary(xObjects));

    // The page's content runs in saved graphics states that its stray "Q"s cannot reach, and
    // the states it leaves saved are restored, so the fields start from the default one as
    // readers draw them.
    QBPDFArrayList own;
    const QBPDFObjectPtr ownContents = dictionary->object(u"Contents"_s);
    if (const auto array = ownContents ? ownContents->asArray() : nullptr)
        own = array->arrayValue();
    else if (ownContents)
        own.append(ownContents);
    const StateBalance balance = stateBalance(own);
    const qsizetype saves = balance.strayRestores + 1;
    QBPDFArrayList contents{contentStream(QByteArray("q ").repeated(saves) + '\n')};
    contents += own;
    contents.append(contentStream('\n' + QByteArray("Q ").repeated(balance.unclosedSaves + saves) + '\n' + drawing));

    QBPDFDictionaryMap entries = dictionary->dictionaryValue();
    entries.remove(u"Annots"_s);
    entries.insert(u"Resources"_s, QBPDFMakeDictionary(resources));
    entries.insert(u"Contents"_s, QBPDFMakeArray(contents));
    return QBPDFPage::pageWithDocument(document, page.pageNumber(),
                                       QBPDFMakeDictionaryWithDocument(entries, dictionary->holder()));
}

} // namespace

QList<QBPDFTextRun> shownTextRuns(QBPDFPage &page, const DrawnLines &drawnLines)
{
    const auto withFields = pageWithFields(page, drawnLines);
    return QBPDFTextRun::runsOfPage(withFields ? *withFields : page);
}

} // namespace qbpdf

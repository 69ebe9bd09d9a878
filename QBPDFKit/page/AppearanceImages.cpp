/*
 * Walks the content of annotation appearances, or of soft-mask groups, and lists the images drawn
 * there with their transforms. Both entry points, of() and inSoftMaskGroups(), fill a local walker
 * and return its list. walkForm() decodes a form and passes its bytes to walkContent(), which
 * tracks the current transform and calls drawXObject() or drawSoftMask(); these lead back to
 * walkForm() one level deeper. The set of forms on the path and the soft-mask counter are put back
 * after a descent, so they describe where the walk is now.
 */
#include "page/AppearanceImages.h"

#include "content/ContentTokenizer.h"
#include "images/DictionaryLookup.h"

#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/geometry/QBPDFGeometry.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <QStack>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// The outermost appearance has depth 0 and walkForm() turns back above this value, so depths 0 to
// 16 are walked.
constexpr int kDeepestForms = 16;
constexpr qsizetype kMatrixOperands = 6;

// The appearance streams of the annotation's normal appearance: the stream, or each state's.
QList<std::shared_ptr<QBPDFObjectStream>> normalAppearances(const std::shared_ptr<QBPDFObjectDictionary> &annotation)
{
    const QBPDFObjectPtr appearances = annotation ? annotation->object(u"AP"_s) : nullptr;
    const auto entries = appearances ? appearances->asDictionary() : nullptr;
    const QBPDFObjectPtr normal = entries ? entries->object(u"N"_s) : nullptr;
    if (const auto stream = normal ? normal->asStream() : nullptr)
        return {stream};
    QList<std::shared_ptr<QBPDFObjectStream>> streams;
    const auto states = normal ? normal->asDictionary() : nullptr;
    // With several states, such as an on and an off look, all their streams are listed, whichever
    // one the annotation shows at present.
    for (const QBPDFObjectPtr &state : states ? states->dictionaryValue().values() : QBPDFArrayList()) {
        if (const auto stream = state ? state->asStream() : nullptr)
            streams.append(stream);
    }
    return streams;
}

QTransform formMatrix(const QBPDFObjectStream &appearance)
{
    return CGAffineTransformFromQBPDFObjectArray(appearance.dictionary()->object(u"Matrix"_s));
}

// Form space to page space for an appearance drawn on the rectangle.
std::optional<QTransform> placement(const QBPDFObjectStream &appearance, const QRectF &rect)
{
    const auto fit = AppearanceImages::fitOnRect(appearance, rect);
    // Qt applies the left factor of a product first: the form's own matrix, then the fit on the
    // rectangle.
    return fit ? std::optional(formMatrix(appearance) * *fit) : std::nullopt;
}

} // namespace

std::optional<QTransform> AppearanceImages::fitOnRect(const QBPDFObjectStream &appearance, const QRectF &rect)
{
    const QRectF box = formMatrix(appearance).mapRect(CGRectFromPDFArray(appearance.dictionary()->object(u"BBox"_s)));
    // Both box sides are divisors below, so a flat or missing box must end here.
    if (box.width() <= 0 || box.height() <= 0 || rect.isEmpty())
        return std::nullopt;
    const double sx = rect.width() / box.width();
    const double sy = rect.height() / box.height();
    // The shift takes back the scaled corner of the box. A box at (5, 0) of 100 x 50 on a
    // rectangle at (10, 20) of 200 x 100 gives scales of 2 and a shift of (0, 20): x = 5 lands on
    // 5 * 2 + 0 = 10.
    return QTransform(sx, 0, 0, sy, rect.x() - box.x() * sx, rect.y() - box.y() * sy);
}

QList<AppearanceImages::Drawn> AppearanceImages::of(const QBPDFObjectDictionary &page)
{
    AppearanceImages walk;
    const QBPDFObjectPtr annots = page.object(u"Annots"_s);
    const auto array = annots ? annots->asArray() : nullptr;
    for (const QBPDFObjectPtr &entry : array ? array->arrayValue() : QBPDFArrayList()) {
        const auto annotation = DictionaryLookup::dictionaryOf(entry);
        const QRectF rect = annotation ? CGRectFromPDFArray(annotation->object(u"Rect"_s)) : QRectF();
        for (const auto &appearance : normalAppearances(annotation)) {
            // An annotation without a usable rectangle has an empty one here, gets no placement
            // and adds no images.
            if (const auto formToPage = placement(*appearance, rect))
                walk.walkForm(appearance, *formToPage, 0);
        }
    }
    return walk.m_drawn;
}

QList<AppearanceImages::Drawn> AppearanceImages::inSoftMaskGroups(const QList<Drawn> &groups)
{
    AppearanceImages walk;
    walk.m_softMasksOnly = true;
    // The given transform must not include the group's own matrix: walkSoftMask() puts that in
    // front.
    for (const auto &[group, transform] : groups)
        walk.walkSoftMask(group, transform, 0);
    return walk.m_drawn;
}

void AppearanceImages::walkForm(const std::shared_ptr<QBPDFObjectStream> &form, const QTransform &formToPage, int depth)
{
    // The path holds just the forms now open, not all those seen: a form drawn twice side by side
    // is walked twice and its images are listed with both transforms.
    if (depth > kDeepestForms || m_path.contains(form.get()) || !form->canDecodeData())
        return;
    const auto decoded = form->decodedData();
    const QByteArray content = decoded ? decoded->data() : QByteArray();
    // The form stays on the path exactly while its content is walked; without the removal below, a
    // later drawing of the same form would be skipped.
    m_path.insert(form.get());
    walkContent(content, DictionaryLookup::dictionaryOf(form->dictionary()->object(u"Resources"_s)), formToPage, depth);
    m_path.remove(form.get());
}

void AppearanceImages::walkContent(QByteArrayView content, const std::shared_ptr<QBPDFObjectDictionary> &resources,
                                   const QTransform &formToPage, int depth)
{
    // Operands are collected until an operator arrives, which uses them and clears them. The saved
    // transforms belong to this one content stream, so an unbalanced "q" in a nested form cannot
    // change its caller's transform.
    QStack<QTransform> saved;
    QTransform ctm = formToPage;
    QList<double> numbers;
    QByteArrayView name;
    ContentTokenizer tokenizer(content);
    while (const auto token = tokenizer.next()) {
        const QByteArrayView text = QByteArrayView(content).sliced(token->start, token->length);
        if (text.startsWith('/')) {
            // The name is a view into the content bytes, which walkForm() keeps alive during the
            // walk.
            name = text.sliced(1);
            continue;
        }
        // A token starting with a digit, sign or point counts as an operand even if the tokenizer
        // takes it for a possible operator.
        if (!token->isOperatorCandidate || text.front() == '.' || text.front() == '-' || text.front() == '+'
            || (text.front() >= '0' && text.front() <= '9')) {
            numbers.append(QBPDFObjectStrToFloat(text));
            continue;
        }
        if (text == "q") {
            saved.push(ctm);
        } else if (text == "Q") {
            // A "Q" without a matching "q" leaves the transform as it is; popping an empty stack
            // would be an error.
            ctm = saved.isEmpty() ? ctm : saved.pop();
        } else if (text == "cm" && numbers.size() >= kMatrixOperands) {
            // The last six operands count, so surplus ones before them do not shift the matrix.
            const QList<double> m = numbers.mid(numbers.size() - kMatrixOperands);
            // The new matrix goes in front, so it acts before the older ones. After "2 0 0 2 0 0
            // cm" and "1 0 0 1 10 0 cm", x = 0 becomes 10 and then 20 in form space.
            ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * ctm;
        } else if (text == "Do") {
            drawXObject(resources, name, ctm, depth);
        } else if (text == "gs") {
            drawSoftMask(resources, name, ctm, depth);
        } else if (text == "BI") {
            // The data of an inline image is arbitrary bytes, which would otherwise be read as
            // operators and operands.
            tokenizer.skipInlineImage(0);
        }
        numbers.clear();
        name = {};
    }
}

void AppearanceImages::drawSoftMask(const std::shared_ptr<QBPDFObjectDictionary> &resources, QByteArrayView name,
                                    const QTransform &transform, int depth)
{
    const auto states = resources ? DictionaryLookup::dictionaryOf(resources->object(u"ExtGState"_s)) : nullptr;
    // An empty name means that the operator had no name operand, and nothing is looked up.
    const auto state = states && !name.isEmpty() ? DictionaryLookup::dictionaryOf(states->object(QString::fromLatin1(name))) : nullptr;
    if (const auto group = state ? DictionaryLookup::softMaskGroup(*state) : nullptr)
        walkSoftMask(group, transform, depth);
}

void AppearanceImages::walkSoftMask(const std::shared_ptr<QBPDFObjectStream> &group, const QTransform &transform, int depth)
{
    // The group is drawn in the space current where the state is set.
    ++m_softMaskDepth;
    walkForm(group, formMatrix(*group) * transform, depth + 1);
    --m_softMaskDepth;
}

void AppearanceImages::drawXObject(const std::shared_ptr<QBPDFObjectDictionary> &resources, QByteArrayView name,
                                   const QTransform &transform, int depth)
{
    const auto xObjects = resources ? DictionaryLookup::dictionaryOf(resources->object(u"XObject"_s)) : nullptr;
    const QBPDFObjectPtr entry = xObjects && !name.isEmpty() ? xObjects->object(QString::fromLatin1(name)) : nullptr;
    const auto stream = entry ? entry->asStream() : nullptr;
    if (!stream)
        return;
    const QString subtype = DictionaryLookup::name(stream, u"Subtype"_s);
    // In the soft-mask mode an image outside any group fails this test and, not being a form, is
    // dropped. Forms are walked in both modes, since a group may be set inside them.
    if (subtype == u"Image"_s && (!m_softMasksOnly || m_softMaskDepth > 0))
        m_drawn.append({stream, transform});
    else if (subtype == u"Form"_s)
        walkForm(stream, formMatrix(*stream) * transform, depth + 1);
}

} // namespace qbpdf

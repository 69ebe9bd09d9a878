/*
 * Counts the operands in front of each operator and stops at the first text-showing one whose last
 * operand decodes to something to show. A Do operator goes through formNamed, and streamShowsText
 * then calls itself on the form it gets, one level deeper. The two sets of forms last for one
 * findsText call and serve all its streams, while the tokenizer and the operand count start afresh
 * in each stream.
 */
#include "page/TextPresenceScan.h"

#include "content/ContentParser.h"
#include "content/ContentTokenizer.h"
#include "text/TextOperandParser.h"
#include <QBPDFKit/codecs/QBPDFLazyData.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectStream.h>
#include <QBPDFKit/syntax/QBPDFUtilities.h>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

// Whether the token spells one of the operators, as the parse reads operators: a leading "]"
// glued to it does not count.
bool isOperator(QByteArrayView token, std::initializer_list<QByteArrayView> operators)
{
    if (token.startsWith(']'))
        token = token.sliced(1);
    return std::find(operators.begin(), operators.end(), token) != operators.end();
}

// Gives null when any step is missing, so lookups can be chained without checks in between.
QBPDFObjectPtr entryOf(const QBPDFObjectPtr &dictionary, const QString &key)
{
    const auto resolved = dictionary ? dictionary->asDictionary() : nullptr;
    return resolved ? resolved->object(key) : nullptr;
}

} // namespace

bool TextPresenceScan::findsText(const QList<std::shared_ptr<QBPDFObjectStream>> &streams, const QBPDFObjectPtr &resources)
{
    TextPresenceScan scan(resources);
    bool shows = false;
    for (const auto &stream : streams) {
        // Once text is found the later streams are not scanned, but the loop runs on to release
        // each one's decoded bytes.
        shows = shows || scan.streamShowsText(*stream, 0);
        // The decoded bytes were wanted for this answer only.
        stream->releaseDecodedData();
    }
    return shows;
}

bool TextPresenceScan::streamShowsText(const QBPDFObjectStream &stream, int depth)
{
    const QByteArray content = stream.decodedData()->data();
    ContentTokenizer tokenizer(content);
    // The operators looked at read their last operand only.
    std::optional<ContentTokenizer::Token> lastOperand;
    int operands = 0;
    while (const auto token = tokenizer.next()) {
        const QByteArrayView bytes = QByteArrayView(content).sliced(token->start, token->length);
        // "q" glued to the numbers after it, which the parse reads again as tokens of their own.
        if ((bytes.startsWith('q') || bytes.startsWith('Q')) && bytes.size() > 1 && QBPDFIsNumChar(bytes[1])) {
            // In "q1 0 0 1 5 5 cm" the token "q1" resets the count, and reading resumes at the
            // "1", which becomes the first of six operands.
            operands = 0;
            tokenizer.setPosition(token->start + 1);
            continue;
        }
        if (!token->isOperatorCandidate) {
            lastOperand = token;
            ++operands;
            continue;
        }
        if (bytes == "BI") {
            // Image bytes may happen to spell an operator such as Tj, so they must not reach the
            // token loop.
            tokenizer.skipInlineImage(0);
        } else if ((operands >= 1 && isOperator(bytes, {"Tj", "TJ", "'"})) || (operands >= 3 && isOperator(bytes, {"\""}))) {
            // The string or array comes last for all four operators; the double quote has two
            // spacing numbers before it, hence its three operands. When nothing shows, the scan
            // goes on.
            const QByteArrayView operand = QByteArrayView(content).sliced(lastOperand->start, lastOperand->length);
            if (TextOperandParser::showsSomething(TextOperandParser::decodeOperand(operand, 0, false)))
                return true;
        } else if (operands >= 1 && isOperator(bytes, {"Do"})) {
            if (const auto form = formNamed(stream, content, lastOperand->start, depth)) {
                // Listed only while it is being read; a form must leave the set again, whatever
                // the answer.
                m_forms.insert(form.get());
                const bool shows = streamShowsText(*form, depth + 1);
                m_forms.erase(form.get());
                form->releaseDecodedData();
                if (shows)
                    return true;
                // The shared pointer keeps the form alive, so no other form can turn up at its
                // address during the scan.
                m_formsWithoutText.insert(form);
            }
        }
        // Operands belong to one operator: in "/F1 12 Tf Tj" the Tj finds a count of 0 and is
        // passed over, though lastOperand still holds the 12.
        operands = 0;
    }
    return false;
}

std::shared_ptr<QBPDFObjectStream> TextPresenceScan::formNamed(const QBPDFObjectStream &stream, QByteArrayView content,
                                                               qsizetype nameStart, int depth) const
{
    const auto name = content[nameStart] == '/' ? QBPDFObjectName::nameAtOffset(content, nameStart) : nullptr;
    if (!name || name->stringValue().isEmpty() || depth >= ContentParser::maximumFormDepth)
        return nullptr;
    // A form without resources falls back to the page's, not to those of the form that draws it.
    QBPDFObjectPtr resources = stream.object(u"Resources"_s);
    if (!resources)
        resources = m_pageResources;
    const QBPDFObjectPtr entry = entryOf(entryOf(resources, u"XObject"_s), name->stringValue());
    const auto form = entry ? entry->asStream() : nullptr;
    const QBPDFObjectPtr subtype = form ? form->object(u"Subtype"_s) : nullptr;
    if (!form || QBPDFStringValueOf(subtype ? subtype->resolvedObject() : nullptr) != u"Form"_s || m_forms.contains(form.get())
        || m_formsWithoutText.contains(form))
        return nullptr;
    return form;
}

} // namespace qbpdf

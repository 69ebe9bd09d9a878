/*
 * Rewrites content in one pass. Tokens gather as operand spans until an operator settles what
 * becomes of them. Output is written only where something changes: replace() copies the untouched
 * stretch before the change and moves m_copiedUpTo past the old bytes, and lift() adds the rest at
 * the end, so changes have to come in source order. recordNames() empties the operand list, so a
 * decision that needs the operands must be made before it.
 */
#include "annotations/ContentLifter.h"

#include "content/ContentTokenizer.h"

#include <QBPDFKit/syntax/QBPDFUtilities.h>

namespace qbpdf {

namespace {

// More operands than any operator takes means the content is damaged: the oldest are let go.
constexpr qsizetype kMaxOperands = 64;

QByteArrayView deviceOperator(qsizetype componentCount, bool stroking)
{
    switch (componentCount) {
    case 1:
        return stroking ? "G" : "g";
    case 3:
        return stroking ? "RG" : "rg";
    case 4:
        return stroking ? "K" : "k";
    // No device operator takes another count; the empty result makes handleOperator() keep the
    // operator as it stands.
    default:
        return {};
    }
}

}

ContentLifter::ContentLifter(ColorSpaceTest keepsColorSpace, QHash<QByteArray, QByteArray> renames)
    : m_keepsColorSpace(std::move(keepsColorSpace))
    , m_renames(std::move(renames))
{
}

QByteArray ContentLifter::lift(QByteArrayView content)
{
    m_content = content;
    m_output.clear();
    m_output.reserve(content.size() + content.size() / 8);
    m_copiedUpTo = 0;
    m_operands.clear();
    m_usedNames.clear();
    // Both start as dropped, so a colour set before a space is selected is converted as well: "1 0
    // 0 scn" becomes "1 0 0 rg".
    m_fillSpaceDropped = m_strokeSpaceDropped = true;
    ContentTokenizer tokenizer(content);
    while (const auto token = tokenizer.next()) {
        const Span span{token->start, token->end()};
        if (!token->isOperatorCandidate) {
            // Only the span is forgotten; the bytes still reach the output.
            if (m_operands.size() == kMaxOperands)
                m_operands.removeFirst();
            m_operands.append(span);
            continue;
        }
        if (text(span) == "BI") {
            recordNames();
            // The image's bytes must not be read as tokens. They are copied along with the next
            // stretch.
            tokenizer.skipInlineImage(0);
            m_operands.clear();
            continue;
        }
        handleOperator(span);
        m_operands.clear();
    }
    // Operands left without an operator at the end still get their names renamed and recorded.
    recordNames();
    m_output += content.sliced(m_copiedUpTo);
    return m_output;
}

void ContentLifter::handleOperator(Span op)
{
    const QByteArrayView name = text(op);
    if (name == "cs" || name == "CS")
        return handleColorSpace(op, name == "CS");
    const bool setsColor = name == "sc" || name == "scn" || name == "SC" || name == "SCN";
    // Asked before recordNames(), which clears the operands that are counted here.
    const QByteArrayView device = setsColor ? deviceColorOperator(name.front() == 'S') : QByteArrayView();
    recordNames();
    if (!device.isEmpty())
        replace(op.start, device, op.end);
}

void ContentLifter::handleColorSpace(Span op, bool stroking)
{
    const bool named = !m_operands.isEmpty() && m_content[m_operands.last().start] == '/';
    const bool keep = named && m_keepsColorSpace(text(m_operands.last()).sliced(1));
    (stroking ? m_strokeSpaceDropped : m_fillSpaceDropped) = !keep;
    if (keep) {
        recordNames();
        return;
    }
    // The operands go with their operator: of "/CS0 cs" nothing is left, and CS0 is not recorded
    // as used.
    replace(m_operands.isEmpty() ? op.start : m_operands.first().start, {}, op.end);
}

QByteArrayView ContentLifter::deviceColorOperator(bool stroking) const
{
    if (!(stroking ? m_strokeSpaceDropped : m_fillSpaceDropped))
        return {};
    // One operand that does not begin like a number, such as the name in "/P0 scn", keeps the
    // operator.
    for (const Span &operand : m_operands) {
        if (!QBPDFIsNumChar(m_content[operand.start]))
            return {};
    }
    return deviceOperator(m_operands.size(), stroking);
}

void ContentLifter::replace(qsizetype position, QByteArrayView replacement, qsizetype resumeAt)
{
    // A position already passed is ignored, so no source bytes are copied twice.
    if (position < m_copiedUpTo)
        return;
    m_output += m_content.sliced(m_copiedUpTo, position - m_copiedUpTo);
    m_output += replacement;
    m_copiedUpTo = resumeAt;
}

// The operands' names are used (and renamed) once their operator keeps them.
void ContentLifter::recordNames()
{
    for (const Span &operand : std::as_const(m_operands)) {
        if (m_content[operand.start] != '/')
            continue;
        const QByteArray name = text(operand).sliced(1).toByteArray();
        // Each name is looked up once, so renames do not chain: with A to B and B to C, an A
        // becomes B.
        const auto renamed = m_renames.constFind(name);
        if (renamed == m_renames.cend()) {
            m_usedNames.insert(name);
            continue;
        }
        m_usedNames.insert(*renamed);
        replace(operand.start, QByteArray('/' + *renamed), operand.end);
    }
    m_operands.clear();
}

}

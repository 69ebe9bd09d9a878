#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <functional>

namespace qbpdf {

// Rewrites a drawn page's content for use inside a form XObject, token by token on the bytes
// (strings, inline images and everything not rewritten pass through unchanged):
// - a colour-space selection (cs, CS) is dropped unless `keepsColorSpace` answers yes for its
//   name (pattern spaces), and the colours set under a dropped space (sc, scn, SC, SCN) become
//   device colours by their operand count (1 g, 3 rg, 4 k; upper case when stroking);
// - name tokens that `renames` holds are replaced by their new name, exact tokens only.
// The names the rewritten content still uses are collected, so that only those resources are
// copied. Pure; any thread.
class ContentLifter
{
public:
    using ColorSpaceTest = std::function<bool(QByteArrayView name)>;

    ContentLifter(ColorSpaceTest keepsColorSpace, QHash<QByteArray, QByteArray> renames = {});

    QByteArray lift(QByteArrayView content);
    // Names (without "/") used by the last lifted content, after renaming.
    const QSet<QByteArray> &usedNames() const { return m_usedNames; }

private:
    struct Span
    {
        qsizetype start = 0;
        qsizetype end = 0;
    };
    void handleOperator(Span op);
    void handleColorSpace(Span op, bool stroking);
    // The device operator for a colour set under a dropped space; empty to keep it.
    QByteArrayView deviceColorOperator(bool stroking) const;
    // Copies the source up to `position`, then `replacement`, and goes on after `resumeAt`.
    void replace(qsizetype position, QByteArrayView replacement, qsizetype resumeAt);
    void recordNames();
    QByteArrayView text(Span span) const { return m_content.sliced(span.start, span.end - span.start); }

    ColorSpaceTest m_keepsColorSpace;
    QHash<QByteArray, QByteArray> m_renames;
    QSet<QByteArray> m_usedNames;
    QByteArrayView m_content;
    QByteArray m_output;
    qsizetype m_copiedUpTo = 0;
    QList<Span> m_operands;
    bool m_fillSpaceDropped = true;
    bool m_strokeSpaceDropped = true;
};

}

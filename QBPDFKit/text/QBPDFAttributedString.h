#pragma once

#include <QBPDFKit/platform/QBPDFPlatformFont.h>
#include <QBPDFKit/support/QBPDFRange.h>
#include "text/QBPDFParagraphStyle.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

// The character attributes of page text. A value that is not set is absent from the text.
struct QBPDFTextAttributes
{
    // The display font matched for the run, at its effective size.
    std::optional<QBPDFPlatformFont> font;
    std::optional<QColor> foregroundColor;
    // Extra space after each character, in points.
    std::optional<float> kern;
    // The readable name of the PDF font the run was shown in.
    std::optional<QString> RZFontName;
    std::optional<QBPDFParagraphStyle> paragraphStyle;
    // Where the run leads when followed (object inspection links to the objects it names).
    std::optional<QUrl> link;

    bool operator==(const QBPDFTextAttributes &other) const = default;
};

// Text with attribute runs: the page text of the engine. Every UTF-16 unit belongs to exactly
// one run; neighbouring runs with equal attributes are merged. Lookups by position are
// logarithmic in the number of runs. A value type without a lock; the page guards its own.
class QBPDFAttributedString
{
public:
    QBPDFAttributedString() = default;
    explicit QBPDFAttributedString(const QString &text, const QBPDFTextAttributes &attributes = {});

    const QString &string() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    void append(const QString &text, const QBPDFTextAttributes &attributes = {});
    // Appends the characters of `range` of `other` with their attributes; the range is clipped
    // to `other`.
    void append(const QBPDFAttributedString &other, QBPDFRange range);
    // Keeps the first `length` characters (all of them when the text is not longer).
    void truncate(qsizetype length);
    // Gives the characters of `range` (clipped to the text) exactly these attributes.
    void setAttributes(QBPDFRange range, const QBPDFTextAttributes &attributes);
    // Sets the attributes that `attributes` holds over `range`, keeping the others each
    // character has.
    void addAttributes(QBPDFRange range, const QBPDFTextAttributes &attributes);

    // The attributes at `position` (none outside the text); `effectiveRange`, when given,
    // receives the run that holds them.
    QBPDFTextAttributes attributesAt(qsizetype position, QBPDFRange *effectiveRange = nullptr) const;
    QBPDFAttributedString attributedSubstring(QBPDFRange range) const;

    // A paragraph style and the characters it goes on.
    struct StyledRange
    {
        QBPDFRange range;
        QBPDFParagraphStyle style;
    };
    // Puts each style on its range's characters (other attributes stay), in one pass over the
    // runs. The ranges are in ascending order and do not overlap; parts outside the text are
    // ignored.
    void setParagraphStyles(const std::vector<StyledRange> &styles);

    bool operator==(const QBPDFAttributedString &other) const = default;

private:
    struct Run
    {
        qsizetype start;
        QBPDFTextAttributes attributes;
        bool operator==(const Run &other) const = default;
    };

    // Index of the run holding `position` (0 <= position < length()).
    std::size_t runIndexAt(qsizetype position) const;
    qsizetype runEnd(std::size_t index) const;
    QBPDFRange clipped(QBPDFRange range) const;
    // Starts a run at the current end unless the last run has the same attributes.
    void openRun(const QBPDFTextAttributes &attributes);
    // Makes `position` (0 < position < length()) the start of a run; returns that run's index.
    std::size_t splitRunAt(qsizetype position);
    // Changes the attributes of every run within `range`, then merges the runs that became
    // equal to a neighbour. Work grows with the runs from `range` to the end of the text, so
    // editing what was just appended stays cheap.
    void editAttributes(QBPDFRange range, const std::function<void(QBPDFTextAttributes &)> &edit);

    QString m_text;
    std::vector<Run> m_runs;
};

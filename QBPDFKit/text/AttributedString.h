#pragma once

#include <QBPDFKit/platform/PlatformFont.h>
#include <QBPDFKit/support/Range.h>
#include "text/ParagraphStyle.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

namespace qbpdf {
// The character attributes of page text. A value that is not set is absent from the text.
struct TextAttributes
{
    // The display font matched for the run, at its effective size.
    std::optional<PlatformFont> font;
    std::optional<QColor> foregroundColor;
    // Extra space after each character, in points.
    std::optional<float> kern;
    // The readable name of the PDF font the run was shown in.
    std::optional<QString> RZFontName;
    std::optional<ParagraphStyle> paragraphStyle;
    // Where the run leads when followed (object inspection links to the objects it names).
    std::optional<QUrl> link;

    bool operator==(const TextAttributes &other) const = default;
};

// Text with attribute runs: the page text of the engine. Every UTF-16 unit belongs to exactly
// one run; neighbouring runs with equal attributes are merged. Lookups by position are
// logarithmic in the number of runs. A value type without a lock; the page guards its own.
class AttributedString
{
public:
    AttributedString() = default;
    explicit AttributedString(const QString &text, const TextAttributes &attributes = {});

    const QString &string() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    void append(const QString &text, const TextAttributes &attributes = {});
    // Appends the characters of `range` of `other` with their attributes; the range is clipped
    // to `other`.
    void append(const AttributedString &other, Range range);
    // Keeps the first `length` characters (all of them when the text is not longer).
    void truncate(qsizetype length);
    // Gives the characters of `range` (clipped to the text) exactly these attributes.
    void setAttributes(Range range, const TextAttributes &attributes);
    // Sets the attributes that `attributes` holds over `range`, keeping the others each
    // character has.
    void addAttributes(Range range, const TextAttributes &attributes);

    // The attributes at `position` (none outside the text); `effectiveRange`, when given,
    // receives the run that holds them.
    TextAttributes attributesAt(qsizetype position, Range *effectiveRange = nullptr) const;
    AttributedString attributedSubstring(Range range) const;

    // A paragraph style and the characters it goes on.
    struct StyledRange
    {
        Range range;
        ParagraphStyle style;
    };
    // Puts each style on its range's characters (other attributes stay), in one pass over the
    // runs. The ranges are in ascending order and do not overlap; parts outside the text are
    // ignored.
    void setParagraphStyles(const std::vector<StyledRange> &styles);

    bool operator==(const AttributedString &other) const = default;

private:
    struct Run
    {
        qsizetype start;
        TextAttributes attributes;
        bool operator==(const Run &other) const = default;
    };

    // Index of the run holding `position` (0 <= position < length()).
    std::size_t runIndexAt(qsizetype position) const;
    qsizetype runEnd(std::size_t index) const;
    Range clipped(Range range) const;
    // Starts a run at the current end unless the last run has the same attributes.
    void openRun(const TextAttributes &attributes);
    // Makes `position` (0 < position < length()) the start of a run; returns that run's index.
    std::size_t splitRunAt(qsizetype position);
    // Changes the attributes of every run within `range`, then merges the runs that became
    // equal to a neighbour. Work grows with the runs from `range` to the end of the text, so
    // editing what was just appended stays cheap.
    void editAttributes(Range range, const std::function<void(TextAttributes &)> &edit);

    QString m_text;
    std::vector<Run> m_runs;
};
} // namespace qbpdf

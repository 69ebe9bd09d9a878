/*
 * Keeps a string beside a sorted list of runs, where a run stores only its start and lasts until
 * the next run or the end of the text. Appending opens a run only when the attributes change.
 * Edits over a range first split runs at its borders, change the whole runs between them and then
 * merge equal neighbours. Lookups depend on the first run starting at 0, on strictly rising starts
 * and on no run being empty.
 */
#include "text/AttributedString.h"

#include <algorithm>

qbpdf::AttributedString::AttributedString(const QString &text, const qbpdf::TextAttributes &attributes)
{
    append(text, attributes);
}

void qbpdf::AttributedString::openRun(const qbpdf::TextAttributes &attributes)
{
    if (m_runs.empty() || m_runs.back().attributes != attributes)
        m_runs.push_back({m_text.size(), attributes});
}

void qbpdf::AttributedString::append(const QString &text, const qbpdf::TextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    // Must come before the text grows, since the new run starts at the current length.
    openRun(attributes);
    m_text.append(text);
}

void qbpdf::AttributedString::append(const qbpdf::AttributedString &other, qbpdf::Range range)
{
    // Clipped once up front, so the loop ends even when `other` is this text and grows with each
    // append.
    range = other.clipped(range);
    qsizetype position = range.location;
    while (position < range.end()) {
        const std::size_t index = other.runIndexAt(position);
        const qsizetype end = std::min(other.runEnd(index), range.end());
        // Copies first: `other` may be this text, whose runs and characters grow here.
        const qbpdf::TextAttributes attributes = other.m_runs[index].attributes;
        append(other.m_text.mid(position, end - position), attributes);
        position = end;
    }
}

void qbpdf::AttributedString::truncate(qsizetype length)
{
    if (length >= m_text.size())
        return;
    length = std::max<qsizetype>(length, 0);
    m_text.truncate(length);
    // Drops runs left without characters: with starts 0, 5 and 9, truncating to 5 keeps only the
    // first.
    while (!m_runs.empty() && m_runs.back().start >= length)
        m_runs.pop_back();
}

void qbpdf::AttributedString::setAttributes(qbpdf::Range range, const qbpdf::TextAttributes &attributes)
{
    editAttributes(range, [&](qbpdf::TextAttributes &current) { current = attributes; });
}

void qbpdf::AttributedString::addAttributes(qbpdf::Range range, const qbpdf::TextAttributes &attributes)
{
    editAttributes(range, [&](qbpdf::TextAttributes &current) {
        if (attributes.font)
            current.font = attributes.font;
        if (attributes.foregroundColor)
            current.foregroundColor = attributes.foregroundColor;
        if (attributes.kern)
            current.kern = attributes.kern;
        if (attributes.RZFontName)
            current.RZFontName = attributes.RZFontName;
        if (attributes.paragraphStyle)
            current.paragraphStyle = attributes.paragraphStyle;
    });
}

std::size_t qbpdf::AttributedString::splitRunAt(qsizetype position)
{
    const std::size_t index = runIndexAt(position);
    if (m_runs[index].start == position)
        return index;
    // The new run takes over the tail with the same attributes: splitting starts 0 and 10 at 4
    // gives 0, 4, 10 and returns 1.
    m_runs.insert(m_runs.begin() + qsizetype(index) + 1, Run{position, m_runs[index].attributes});
    return index + 1;
}

void qbpdf::AttributedString::editAttributes(qbpdf::Range range, const std::function<void(qbpdf::TextAttributes &)> &edit)
{
    range = clipped(range);
    if (range.length == 0)
        return;
    // The front border is split first, because an insertion there shifts the index of the later
    // one.
    const std::size_t first = splitRunAt(range.location);
    // No run starts at the end of the text, so a range reaching it needs no second split.
    const std::size_t end = range.end() < m_text.size() ? splitRunAt(range.end()) : m_runs.size();
    for (std::size_t index = first; index < end; ++index)
        edit(m_runs[index].attributes);
    // Only runs from the one before the range to the one after it can have become equal.
    std::size_t index = first > 0 ? first - 1 : 0;
    std::size_t last = std::min(end, m_runs.size() - 1);
    while (index < last) {
        // After a merge the index stays, so the grown run is compared with its next neighbour as
        // well.
        if (m_runs[index].attributes == m_runs[index + 1].attributes) {
            m_runs.erase(m_runs.begin() + qsizetype(index) + 1);
            --last;
        } else {
            ++index;
        }
    }
}

qbpdf::TextAttributes qbpdf::AttributedString::attributesAt(qsizetype position, qbpdf::Range *effectiveRange) const
{
    if (position < 0 || position >= m_text.size()) {
        if (effectiveRange)
            *effectiveRange = {};
        return {};
    }
    const std::size_t index = runIndexAt(position);
    if (effectiveRange)
        *effectiveRange = {m_runs[index].start, runEnd(index) - m_runs[index].start};
    return m_runs[index].attributes;
}

qbpdf::AttributedString qbpdf::AttributedString::attributedSubstring(qbpdf::Range range) const
{
    qbpdf::AttributedString substring;
    substring.append(*this, range);
    return substring;
}

void qbpdf::AttributedString::setParagraphStyles(const std::vector<StyledRange> &styles)
{
    std::vector<Run> runs;
    // Each style adds at most two borders, its start and its end.
    runs.reserve(m_runs.size() + 2 * styles.size());
    auto style = styles.cbegin();
    qsizetype position = 0;
    std::size_t index = 0;
    while (position < m_text.size()) {
        // Styles are in ascending order, so one that ended before this position is never needed
        // again.
        while (style != styles.cend() && style->range.end() <= position)
            ++style;
        qbpdf::TextAttributes attributes = m_runs[index].attributes;
        qsizetype end = runEnd(index);
        if (style != styles.cend() && style->range.location <= position) {
            attributes.paragraphStyle = style->style;
            end = std::min(end, style->range.end());
        } else if (style != styles.cend()) {
            // Stops where the next style begins, so each step lies wholly inside or outside a
            // style.
            end = std::min(end, style->range.location);
        }
        // Merges on the fly: old runs that differed only in paragraph style may now be equal.
        if (runs.empty() || runs.back().attributes != attributes)
            runs.push_back({position, std::move(attributes)});
        position = end;
        // Measured on the old runs, which is why m_runs is replaced only after the loop.
        if (position == runEnd(index))
            ++index;
    }
    m_runs = std::move(runs);
}

std::size_t qbpdf::AttributedString::runIndexAt(qsizetype position) const
{
    // Finds the first run starting after the position; the one before holds it. For starts 0, 5, 9
    // and position 5 that is index 1.
    const auto after = std::upper_bound(m_runs.cbegin(), m_runs.cend(), position,
                                        [](qsizetype value, const Run &run) { return value < run.start; });
    return std::size_t(after - m_runs.cbegin()) - 1;
}

qsizetype qbpdf::AttributedString::runEnd(std::size_t index) const
{
    return index + 1 < m_runs.size() ? m_runs[index + 1].start : m_text.size();
}

qbpdf::Range qbpdf::AttributedString::clipped(qbpdf::Range range) const
{
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, m_text.size());
    // Limits the length to what remains, without adding location and length, which could overflow:
    // {8, 5} in 10 characters becomes {8, 2}.
    return {start, std::clamp<qsizetype>(range.length, 0, m_text.size() - start)};
}

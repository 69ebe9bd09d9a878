#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <functional>

class UserDefaults;

// What the header-and-footer sheet edits: one header or footer line of up to three texts and a
// page number, its page range, first number, margins and number style, with the rules that
// keep them consistent (number limits per style, range upkeep as the document grows or
// shrinks, which text fields the number leaves free). The nine PageNumber settings are
// remembered in the user defaults on Insert, the header and footer margins as they change; the
// range and the three texts live as long as the model (one per page view). Widget-free; main
// thread.
class HeaderFooterModel
{
public:
    // Registers the defaults in `defaults` and loads the remembered settings from them.
    explicit HeaderFooterModel(UserDefaults &defaults);

    // 0 header, any other value footer.
    qint32 position() const { return m_position; }
    void setPosition(qint32 position) { m_position = position; }
    // Where the number stands: 0 left, 1 centre, 2 right, 3 inside, 4 outside on facing pages.
    qint32 alignment() const { return m_alignment; }
    void setAlignment(qint32 alignment) { m_alignment = alignment; }
    // 0 arabic, 1 and 2 letters, 3 and 4 roman numerals, 5 Bates (RZPageNumberingFormatter).
    qint32 format() const { return m_format; }
    void setFormat(qint32 format);
    bool pageNumberingEnabled() const { return m_pageNumberingEnabled; }
    void setPageNumberingEnabled(bool enabled) { m_pageNumberingEnabled = enabled; }
    const QString &prefix() const { return m_prefix; }
    void setPrefix(const QString &prefix) { m_prefix = prefix; }
    quint64 digits() const { return m_digits; }
    void setDigits(quint64 digits);
    // The number of the document's first page, kept inside the style's limits.
    quint64 startingPage() const { return m_startingPage; }
    void setStartingPage(quint64 startingPage);
    quint64 startingPageMin() const { return m_startingPageMin; }
    quint64 startingPageMax() const { return m_startingPageMax; }
    bool showOnFirstPage() const { return m_showOnFirstPage; }
    void setShowOnFirstPage(bool show) { m_showOnFirstPage = show; }
    // The Bates prefix and digits are shown exactly while the style is Bates.
    bool showBatesOptions() const { return m_format == 5; }
    bool showAdvancedOptions() const { return m_showAdvancedOptions; }
    void setShowAdvancedOptions(bool show) { m_showAdvancedOptions = show; }
    // The number's text: "&[Page]" becomes the page's number, "&[Pages]" the page count.
    const QString &templateString() const { return m_templateString; }
    void setTemplateString(const QString &text) { m_templateString = text; }
    // Inserts a field at the template field's selection (start and length in UTF-16 units; none
    // (0, 0) appends it to a non-empty template), replacing a selected part; the caret after it.
    qsizetype insertField(const QString &field, qsizetype selectionStart, qsizetype selectionLength);

    // The range, 1-based and inclusive; each end is kept inside its field's limits.
    quint64 fromPageNumber() const { return m_from; }
    void setFromPageNumber(quint64 page);
    quint64 toPageNumber() const { return m_to; }
    void setToPageNumber(quint64 page);
    quint64 fromPageNumberMin() const { return 1; }
    quint64 fromPageNumberMax() const { return m_pageCount; }
    quint64 toPageNumberMin() const { return m_from; }
    quint64 toPageNumberMax() const { return m_pageCount; }
    // An emptied first-page field becomes 1, an emptied last-page field the first page.
    void clearFromPageNumber() { setFromPageNumber(fromPageNumberMin()); }
    void clearToPageNumber() { setToPageNumber(m_from); }
    quint64 pageCount() const { return m_pageCount; }
    // Before each opening: a range that reached the last page keeps reaching it, the rest is
    // kept inside the document.
    void setPageCount(quint64 count);

    quint64 leftMargin() const { return m_leftMargin; }
    void setLeftMargin(quint64 margin) { m_leftMargin = margin; }
    quint64 rightMargin() const { return m_rightMargin; }
    void setRightMargin(quint64 margin) { m_rightMargin = margin; }
    quint64 headerMargin() const { return m_headerMargin; }
    void setHeaderMargin(quint64 margin);
    quint64 footerMargin() const { return m_footerMargin; }
    void setFooterMargin(quint64 margin);
    // The margin of the line being set up: the footer's or the header's.
    quint64 verticalMargin() const { return m_position ? m_footerMargin : m_headerMargin; }
    void setVerticalMargin(quint64 margin);

    // What the three text fields hold; the texts stamped read through the getters below.
    void setLeftField(const QString &text) { m_leftField = text; }
    void setCenterField(const QString &text) { m_centerField = text; }
    void setRightField(const QString &text) { m_rightField = text; }
    const QString &leftField() const { return m_leftField; }
    const QString &centerField() const { return m_centerField; }
    const QString &rightField() const { return m_rightField; }
    const QString &leftOtherText() const { return m_leftField; }
    const QString &centerText() const { return m_centerField; }
    // Empty while the number stands inside or outside: those lines have no right text.
    QString rightText() const;

    // Which text fields may be edited (left, centre, right) and the left one's label.
    struct FieldStatus
    {
        bool enabled[3] = {true, true, true};
        QString leftLabel;
    };
    FieldStatus fieldStatus() const;
    // "Header Text" or "Footer Text".
    QString lineLabel() const;
    // There is something to stamp: the number or a text.
    bool insertEnabled() const;

    // Insert: remembers the nine PageNumber settings.
    void writeDefaults() const;
    // The stamping's dictionary of the 20 HeaderFooterKeys, in the given font and colour.
    QVariantMap settings(const QFont &font, const QColor &color) const;

    // The point size at which the font sample (as `measure` sizes it) fits a field of that
    // width and 70 points high, a point at a time, never below 1 point.
    static qreal fontSampleSize(qreal pointSize, qreal fieldWidth, const std::function<QSizeF(qreal)> &measure);

private:
    void updateStartingPageLimits();

    UserDefaults &m_defaults;
    qint32 m_position = 1;
    qint32 m_alignment = 0;
    qint32 m_format = 0;
    bool m_pageNumberingEnabled = true;
    QString m_prefix;
    quint64 m_digits = 6;
    quint64 m_startingPage = 1;
    quint64 m_startingPageMin = 0;
    quint64 m_startingPageMax = 99999999;
    bool m_showOnFirstPage = true;
    bool m_showAdvancedOptions = false;
    QString m_templateString;
    quint64 m_from = 1;
    quint64 m_to = 1;
    quint64 m_pageCount = 0;
    quint64 m_leftMargin = 36;
    quint64 m_rightMargin = 36;
    quint64 m_headerMargin = 18;
    quint64 m_footerMargin = 18;
    QString m_leftField;
    QString m_centerField;
    QString m_rightField;
};

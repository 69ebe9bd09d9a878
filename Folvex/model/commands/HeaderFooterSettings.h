#pragma once

#include "model/pagenumbers/HeaderFooterKeys.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <optional>

class RZPDFDocument;

// What a header or footer run stamps: up to three texts and a page number on a range of pages.
// It travels as a dictionary of the 20 HeaderFooterKeys (the page-numbering sheet, scripts, the
// command line).
struct HeaderFooterSettings
{
    static inline const QString &positionKey = HeaderFooterKeys::position;
    static inline const QString &alignmentKey = HeaderFooterKeys::alignment;
    static inline const QString &formatKey = HeaderFooterKeys::format;
    static inline const QString &batesPrefixKey = HeaderFooterKeys::batesPrefix;
    static inline const QString &batesDigitsKey = HeaderFooterKeys::batesDigits;
    static inline const QString &showOnFirstPageKey = HeaderFooterKeys::showOnFirstPage;
    static inline const QString &startingPageKey = HeaderFooterKeys::startingPage;
    static inline const QString &templateStringKey = HeaderFooterKeys::templateString;
    static inline const QString &fromKey = HeaderFooterKeys::from;
    static inline const QString &toKey = HeaderFooterKeys::to;
    static inline const QString &enabledKey = HeaderFooterKeys::enabled;
    static inline const QString &leftMarginKey = HeaderFooterKeys::leftMargin;
    static inline const QString &rightMarginKey = HeaderFooterKeys::rightMargin;
    static inline const QString &headerMarginKey = HeaderFooterKeys::headerMargin;
    static inline const QString &footerMarginKey = HeaderFooterKeys::footerMargin;
    static inline const QString &fontKey = HeaderFooterKeys::font;
    static inline const QString &colorKey = HeaderFooterKeys::color;
    static inline const QString &leftOtherTextKey = HeaderFooterKeys::leftOtherText;
    static inline const QString &centerTextKey = HeaderFooterKeys::centerText;
    static inline const QString &rightTextKey = HeaderFooterKeys::rightText;

    // Where a page's texts go.
    enum Slot { left = 0, right = 1, centre = 2 };
    struct Texts
    {
        QString parts[3];
    };

    quint32 position = 1;
    quint32 alignment = 0;
    quint32 format = 0;
    QString batesPrefix;
    quint32 batesDigits = 6;
    bool showOnFirstPage = true;
    quint32 startingPage = 1;
    QString templateString = QStringLiteral("&[Page]");
    quint32 fromPage = 1;
    quint32 toPage = 1;
    bool pageNumberEnabled = false;
    quint32 leftMargin = 36;
    quint32 rightMargin = 36;
    quint32 headerMargin = 18;
    quint32 footerMargin = 18;
    QFont font = QFont(QStringLiteral("Helvetica"), 12);
    QColor color = Qt::black;
    QString leftOtherText;
    QString centerText;
    QString rightText;

    // The dictionary read: numbers, booleans and texts under their keys, "Font" a QFont or a
    // record of "name" and "size", "Color" a QColor, a colour name ("#rrggbb") or a list of
    // three or four numbers from 0 to 1. Missing keys keep their defaults; a value of the wrong
    // kind is an error.
    static std::optional<HeaderFooterSettings> fromMap(const QVariantMap &map, QString *error);
    // The same dictionary as a JSON object.
    static std::optional<HeaderFooterSettings> fromJson(const QByteArray &json, QString *error);

    bool isHeader() const { return position == 0; }
    // The height a text line takes: the size plus up to 12 points above it.
    static int lineHeight(double pointSize);
    // The slot the page number takes for an alignment on the page at `index` (from 0).
    static Slot numberSlot(quint32 alignment, qsizetype index);
    // The number `n` in the settings' style (RZPageNumberingFormatter); empty for an unknown style.
    QString numberText(quint64 n) const;
    // The three slots of the page at `index` of a document of `pageCount` pages.
    Texts texts(qsizetype index, qsizetype pageCount) const;
    // The bottom of the text line on a page of that crop box, in the page's own space.
    double lineBottom(const QRectF &cropBox) const;
    // Why the run cannot start on this document (a range outside it or backwards, margins that
    // push a text off a page), else none. Nothing changes before this check passes.
    std::optional<QString> check(const RZPDFDocument &document) const;
};

#pragma once

#include <QByteArray>
#include <QMap>
#include <QRectF>
#include <QTransform>
#include <functional>

class QBPDFPage;
class QPainter;

// Writes a one-page PDF from numbered object bodies: the objects a page's content needs, then
// the page, page tree and catalog, a cross-reference table and the trailer. Numbers may have
// gaps (objects copied from another file keep theirs); gaps become free entries.
class RZOnePagePDF
{
public:
    // Puts `body` (the text between "obj" and "endobj") under the number and generation.
    void setObject(quint32 number, const QByteArray &body, quint16 generation = 0);
    // A new number above every one used so far.
    quint32 nextNumber() const { return m_objects.isEmpty() ? 1 : m_objects.lastKey() + 1; }
    bool contains(quint32 number) const { return m_objects.contains(number); }

    // The file: one page of `pageSize` drawing `content` (stored Flate-compressed) with
    // `resources` (a dictionary's text).
    QByteArray finish(QSizeF pageSize, const QByteArray &content, const QByteArray &resources);

    // A number as PDF content and dictionaries want it: no exponent, no locale, at most six
    // decimals, trailing zeros dropped.
    static QByteArray number(double value);
    static QByteArray rectangle(const QRectF &rect);
    // "a b c d e f cm".
    static QByteArray concatenation(const QTransform &matrix);
    // A stream object's body: `dictionaryEntries` (without << >>) plus /Length, over `data`.
    static QByteArray stream(const QByteArray &dictionaryEntries, const QByteArray &data);
    // The zlib form FlateDecode reads.
    static QByteArray deflate(const QByteArray &data);
    // A one-page PDF of `size` points drawn by `draw` with a QPainter (y down, origin at the top
    // left). Needs a QGuiApplication.
    static QByteArray drawn(QSizeF size, const std::function<void(QPainter &)> &draw);
    // The decoded content of a page, its streams joined by line ends.
    static QByteArray pageContent(const QBPDFPage &page);

private:
    struct Body
    {
        quint16 generation;
        QByteArray text;
    };
    QMap<quint32, Body> m_objects;
};

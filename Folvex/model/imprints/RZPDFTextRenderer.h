#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>

class RZPDFImprint;
class RZImprintPageLink;

// Collects short texts at points (headers, footers, line numbers) and turns them into one
// locked picture object drawn as PDF text. Main thread (fonts).
class RZPDFTextRenderer
{
public:
    // `location` in imprint space: the lower-left corner of the text for left alignment, its
    // lower-right for right and its lower middle for centre.
    void addWithString(const QString &text, const QFont &font, QPointF location, Qt::Alignment alignment);
    // The texts' area: the union of their boxes.
    QRectF unionRect() const;
    // A locked object covering the texts' area grown by 1 on every side; none without texts.
    std::shared_ptr<RZPDFImprint> imprintWithPage(const std::shared_ptr<RZImprintPageLink> &page) const;

private:
    struct Entry
    {
        QString text;
        QFont font;
        QRectF rect;
    };
    QList<Entry> m_entries;
};

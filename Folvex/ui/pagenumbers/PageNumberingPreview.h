#pragma once

#include <QWidget>

// A schematic page, or a pair of facing pages for numbers inside or outside, with a blue marker
// where the page number stands and grey ones where the texts stand, in the header or the footer
// band. The header-and-footer sheet sets its properties. Main thread.
class PageNumberingPreview : public QWidget
{
    Q_OBJECT
public:
    explicit PageNumberingPreview(QWidget *parent = nullptr);

    struct State
    {
        qint32 position = 1;
        qint32 pageNumberAlignment = 0;
        bool pageNumberingEnabled = false;
        bool hasLeftOtherText = false;
        bool hasCenterText = false;
        bool hasRightText = false;
        bool operator==(const State &) const = default;
    };
    const State &state() const { return m_state; }
    void setState(const State &state);

    // The filled markers of the drawing, in the drawing's own y-up space: the number's first.
    struct Marker
    {
        QRectF rect;
        bool number;
    };
    static QList<Marker> markers(const State &state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    State m_state;
};

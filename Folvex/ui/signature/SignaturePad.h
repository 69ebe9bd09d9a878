#pragma once

#include "model/signature/InkModel.h"

#include <QWidget>

class QBPDFDocument;
class QMimeData;

// The view in which the user writes a signature with the mouse, a tablet's pen (its own events:
// the pen writes while its tip presses) or a finger (the first touch point reaches it as the
// mouse), or drops or pastes a picture, a file, a library item or shapes. It feeds the ink model
// and redraws only the squares around the newest segment. Main thread.
class SignaturePad : public QWidget
{
    Q_OBJECT
public:
    explicit SignaturePad(QWidget *parent = nullptr);

    InkModel &ink() { return m_ink; }
    // What a drop or Paste brings: a library panel's item, shape or mark, copied page objects,
    // or one picture or PDF file; false, with the pad unchanged, for anything else.
    bool insertFrom(const QMimeData &data);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void add(InkModel::Phase phase, QPointF point);
    void drawPicture(QPainter &painter);

    InkModel m_ink;
    bool m_writing = false;
    // The picture's document, read once for drawing.
    std::shared_ptr<QBPDFDocument> m_shown;
    QByteArray m_shownData;
};

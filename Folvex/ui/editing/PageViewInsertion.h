#pragma once

#include <QObject>
#include <QPointF>

class DocDisplayContext;
class InsertionRouter;
class ObjectEditCommands;
class QMimeData;
class RZPDFDocDisplay;

// Paste and drop on the page view: copied page objects come from the application's copy
// buffer as new copies, pages dragged from a thumbnail grid are copied in before the page shown,
// cells of the library panel are placed on the page shown (dragged: under the drop),
// and anything else (files, PDF, pictures, text) goes through the insertion router; dropped
// objects are centred on the drop point. Each is one undo step. Both are callable without a
// clipboard or a drag. Main thread.
class PageViewInsertion : public QObject
{
    Q_OBJECT
public:
    PageViewInsertion(RZPDFDocDisplay &display, DocDisplayContext &context, ObjectEditCommands &commands);

    // Edit ▸ Paste with the clipboard's data.
    void pasteClipboard();
    bool paste(const QMimeData &data);
    // A drop at a point of view space (page units, y up).
    bool drop(const QMimeData &data, QPointF viewPoint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InsertionRouter router() const;
    QPointF pagePoint(qsizetype pageIndex, QPointF viewPoint) const;
    bool refuse(const QString &message);

    RZPDFDocDisplay &m_display;
    DocDisplayContext &m_context;
    ObjectEditCommands &m_commands;
};

#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class RZPDFBackgroundPageRenderer;

// Our preview of a file attached to a document: a picture, the first page of a PDF (drawn by
// the background page renderer), or text, shown read-only and never run or opened by another
// program; other kinds say that they have no preview. Main thread.
class AttachmentPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Image, Pdf, Text, None };
    // Text beyond this many bytes is cut, so a huge attachment cannot stall the window.
    static constexpr qsizetype kMaximumTextBytes = 1 << 20;
    // The picture shown is at most this large on either side.
    static constexpr int kMaximumSide = 900;

    AttachmentPreviewDialog(RZPDFBackgroundPageRenderer &renderer, const QString &fileName, const QByteArray &data,
                            QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // The picture shown (an image, or the PDF's first page); null for text and none.
    QImage shownImage() const;
    QString shownText() const;

private:
    void showImage(const QImage &image, const QString &caption);

    Kind m_kind = Kind::None;
    QLabel *m_picture = nullptr;
    QLabel *m_caption = nullptr;
    QPlainTextEdit *m_text = nullptr;
};

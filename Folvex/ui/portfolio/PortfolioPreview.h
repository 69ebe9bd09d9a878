#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QBPDFFile;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class RZPDFBackgroundPageRenderer;
class RZPDFDocument;

// The portfolio window's preview of one embedded file, a window of our own: a PDF's first page
// drawn by the page renderer off the main thread, a picture, or the start of a text; anything
// else by name and size only. Nothing outside the program ever sees the file. Main thread.
class PortfolioPreview : public QWidget
{
    Q_OBJECT
public:
    explicit PortfolioPreview(RZPDFBackgroundPageRenderer &renderer, QWidget *parent = nullptr);

    // Shows the file (none: an empty preview).
    void showFile(const std::shared_ptr<QBPDFFile> &file);
    // What is shown: "pdf", "image", "text" or "none", for tests.
    QString kind() const { return m_kind; }
    // Keys pressed while the preview is in front go to `view` (arrows move its selection, and
    // the preview follows); Space closes the preview.
    void setKeyTarget(QWidget *view) { m_keyTarget = view; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showPicture(const QImage &image);
    void showPDF(const QByteArray &bytes);
    void showText(const QByteArray &bytes);
    void showNothing(const QString &why);

    RZPDFBackgroundPageRenderer &m_renderer;
    QLabel *m_title;
    QStackedWidget *m_stack;
    QScrollArea *m_pictureArea;
    QLabel *m_picture;
    QPlainTextEdit *m_text;
    QLabel *m_nothing;
    // The PDF being drawn; a newer file makes the older one's picture arrive for nothing.
    std::shared_ptr<RZPDFDocument> m_pdf;
    QString m_kind;
    QPointer<QWidget> m_keyTarget;
};

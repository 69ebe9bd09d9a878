#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The document's OCR progress sheet: window-modal over the document window, two message lines
// (one shown per kind of run), a bar from 0 to 100 and Cancel. One per document window; each
// run starts with one of the resets, which also clears a previous cancel. Main thread.
class OcrProgressSheet : public QDialog
{
    Q_OBJECT
public:
    explicit OcrProgressSheet(QWidget *window);

    void resetForOCRPage();
    void resetForOCRDocument();
    void resetForDetectingFormFields();
    void setProgressValue(int value);
    int progressValue() const;
    bool isCancelled() const { return m_cancelled; }

    // Escape and the window's close count as Cancel: the run ends and closes the sheet.
    void reject() override { doCancel(); }

Q_SIGNALS:
    void cancelled();

private:
    void reset();
    void doCancel();

    QLabel *m_documentText;
    QLabel *m_pageText;
    QProgressBar *m_progressIndicator;
    bool m_cancelled = false;
};

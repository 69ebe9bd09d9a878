/*
 * Shows how far a run has come and turns a wish to stop it into one signal. A public reset picks
 * the message for the kind of run, the owner then feeds in values, and cancelling leaves the sheet
 * open for its owner to close.
 */
#include "ui/ocr/OcrProgressSheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

OcrProgressSheet::OcrProgressSheet(QWidget *window)
    : QDialog(window), m_documentText(new QLabel(this)), m_pageText(new QLabel(this)),
      m_progressIndicator(new QProgressBar(this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Recognizing Text"));
    m_progressIndicator->setRange(0, 100);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &OcrProgressSheet::doCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_documentText);
    layout->addWidget(m_pageText);
    layout->addWidget(m_progressIndicator);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    reset();
}

// Hides both message lines, so that the calling reset shows just its own, and clears the flag,
// without which a sheet used again could not emit cancelled() for the next run.
void OcrProgressSheet::reset()
{
    m_cancelled = false;
    for (QLabel *label : {m_documentText, m_pageText}) {
        label->clear();
        label->hide();
    }
    m_progressIndicator->setValue(0);
}

void OcrProgressSheet::resetForOCRPage()
{
    reset();
    m_documentText->setText(tr("Recognizing text on this page…"));
    m_documentText->show();
}

void OcrProgressSheet::resetForOCRDocument()
{
    reset();
    m_pageText->setText(tr("Recognizing text in the document…"));
    m_pageText->show();
}

void OcrProgressSheet::resetForDetectingFormFields()
{
    reset();
    m_pageText->setText(tr("Detecting form fields…"));
    m_pageText->show();
}

void OcrProgressSheet::setProgressValue(int value)
{
    m_progressIndicator->setValue(value);
}

int OcrProgressSheet::progressValue() const
{
    return m_progressIndicator->value();
}

void OcrProgressSheet::doCancel()
{
    // exchange() returns the old flag: the first call gets false and emits, a later one gets true
    // and returns until a reset.
    if (std::exchange(m_cancelled, true))
        return;
    Q_EMIT cancelled();
}

#include "moc_OcrProgressSheet.cpp"

#pragma once

#include "model/commands/ImageToolCommands.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <memory>

class ImageToolRun;
class ObjectSelection;
class QComboBox;
class QLabel;
class QProgressDialog;
class QPushButton;
class QSlider;
class QSpinBox;
class RZPDFImprint;
namespace qbpdf {
class UndoManager;
}

// The image tools on the one selected picture: a preview of it with the tool's controls. Crop
// takes a rectangle dragged on the preview; Make Transparent the colour clicked in it; Adjust
// and Resample show their result live on a screen-size copy. Applying runs the image tool
// commands (one undo step); a page's or the document's pictures change one a turn of the event
// loop under a progress dialog whose Cancel takes the run back. Deskew and Adjust is Adjust with
// a skew slider. The picture is read on a worker thread while the dialog waits with its controls
// off; a picture that cannot be read closes it. Main thread.
class ImageToolDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Tool { Crop, Adjust, Resample, MakeTransparent, DeskewAndAdjust };

    // `pixelBudget`: the most pixels a picture may have to be changed.
    ImageToolDialog(Tool tool, std::shared_ptr<RZPDFImprint> imprint, qbpdf::UndoManager &undo,
                    ObjectSelection *selection, QWidget *parent,
                    qint64 pixelBudget = ImageToolCommands::kDefaultPixelBudget);
    ~ImageToolDialog() override;

    // Whether the picture was read: until then (and without it) there is nothing to do.
    bool hasPicture() const { return !m_picture.isNull(); }
    // Whether the picture is still being read.
    bool isReading() const { return m_reading; }
    // Whether the picture could not be read (the dialog closed itself).
    bool couldNotRead() const { return !m_reading && m_picture.isNull(); }
    // The progress of a run over several pictures; none when no such run goes on.
    QProgressDialog *runProgress() const { return m_progress; }

    // The menu title of each tool, also the window's title.
    static QString title(Tool tool);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the picture on a worker thread; pictureRead takes it when the dialog is still there.
    void startReading();
    void pictureRead(const QImage &picture, const QImage &screenCopy);
    void addControls();
    QPushButton *addButton(const QString &text, std::function<void()> action);
    void applyTo(ImageToolCommands::Scope scope);
    // One picture of the run, then the run's end when it was the last.
    void stepRun();
    void endRun(bool cancelled);
    ImageToolCommands::Operation operation() const;
    void updatePreview();
    // The preview point `at` in pixels of the full picture.
    QPoint picturePixel(QPoint at) const;
    void crop(bool scaleToFit);

    Tool m_tool;
    std::shared_ptr<RZPDFImprint> m_imprint;
    qbpdf::UndoManager &m_undo;
    ObjectSelection *m_selection;
    qint64 m_pixelBudget;
    std::unique_ptr<ImageToolRun> m_run;
    QProgressDialog *m_progress = nullptr;
    QTimer m_stepper;
    bool m_reading = true;
    QImage m_picture;
    QImage m_screenCopy;
    QLabel *m_preview = nullptr;
    QSlider *m_skew = nullptr, *m_exposure = nullptr, *m_contrast = nullptr, *m_tolerance = nullptr;
    QSpinBox *m_ppi = nullptr;
    QComboBox *m_colour = nullptr;
    QComboBox *m_jpeg = nullptr;
    qint64 m_dpi = -1;
    QPoint m_dragStart;
    QRect m_dragged;
    std::optional<QPoint> m_picked;
};

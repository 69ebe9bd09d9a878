/*
 * Lets the user try a picture tool on a screen-size copy before the real pictures are touched. The
 * constructor builds the tool's controls, then startReading() fetches the pixels on a worker
 * thread and pictureRead() enables the controls back on the main thread. Control changes and mouse
 * events lead to updatePreview(), which redraws from the copy. Cropping hands over a rectangle in
 * page space and closes; the other tools make an ImageToolRun from operation() and step through
 * it, by timer when there are several pictures, until endRun() finishes it or takes it back.
 */
#include "ui/editing/ImageToolDialog.h"

#include "model/commands/ImageToolRun.h"
#include "model/imprints/RZImageEditing.h"
#include "model/imprints/RZPDFImprint.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QThreadPool>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Sides in pixels: 1920 x 960 is previewed at 480 x 240, 100 x 50 is enlarged to 480 x 240, and
// 300 x 200 is shown as it is.
constexpr int kPreviewSide = 480;
constexpr int kSmallSide = 160;

QSlider *centredSlider(QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(-100, 100);
    return slider;
}

} // namespace

ImageToolDialog::ImageToolDialog(Tool tool, std::shared_ptr<RZPDFImprint> imprint, qbpdf::UndoManager &undo,
                                 ObjectSelection *selection, QWidget *parent, qint64 pixelBudget)
    : QDialog(parent), m_tool(tool), m_imprint(std::move(imprint)), m_undo(undo), m_selection(selection),
      m_pixelBudget(pixelBudget)
{
    setWindowTitle(title(tool));
    // With an interval of 0 the timer fires once per turn of the event loop, so clicks and
    // repaints get through between two pictures.
    m_stepper.setInterval(0);
    connect(&m_stepper, &QTimer::timeout, this, &ImageToolDialog::stepRun);
    auto *layout = new QVBoxLayout(this);
    m_preview = new QLabel(tr("Reading the picture…"), this);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(kSmallSide, kSmallSide);
    // The label's mouse events reach eventFilter(), which ignores them until the screen copy is
    // there.
    m_preview->installEventFilter(this);
    layout->addWidget(m_preview);
    // Needs the layout made above, and must come before startReading(), which disables the
    // controls it finds.
    addControls();
    startReading();
}

void ImageToolDialog::startReading()
{
    // Everything but Cancel waits for the picture.
    for (QWidget *control : findChildren<QWidget *>())
        if (control != m_preview && !control->inherits("QDialogButtonBox") && control->objectName() != u"cancel")
            control->setEnabled(false);
    const auto reading = ImageToolCommands::pixelReadingWithin(m_imprint, m_pixelBudget);
    if (!reading) {
        // Queued, so that the rejection in pictureRead() comes from the event loop and not from
        // inside the constructor.
        QMetaObject::invokeMethod(this, [this] { pictureRead({}, {}); }, Qt::QueuedConnection);
        return;
    }
    QPointer self(this);
    // The worker touches only the reading function and its own images; the dialog is left to the
    // main thread.
    QThreadPool::globalInstance()->start([self, reading] {
        const QImage picture = reading();
        // Previews work on a copy of screen size: large pictures shrunk, small ones enlarged
        // with their pixels kept sharp so they can be picked.
        const int side = std::max(picture.width(), picture.height());
        QImage screenCopy = picture;
        if (side > kPreviewSide)
            screenCopy = picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        else if (side > 0 && side < kSmallSide)
            screenCopy = picture.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::FastTransformation);
        // The dialog may have closed meanwhile: it is asked for on the main thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, picture, screenCopy] {
            if (self)
                self->pictureRead(picture, screenCopy);
        });
    });
}

void ImageToolDialog::pictureRead(const QImage &picture, const QImage &screenCopy)
{
    m_reading = false;
    // Covers both a picture that can't be read at all and a reading that came back empty: the
    // dialog closes without a change.
    if (picture.isNull())
        return reject();
    m_picture = picture;
    m_screenCopy = screenCopy;
    // The pictures and the resolution must be in place before the spin box is set, because its
    // valueChanged runs updatePreview() and so operation().
    m_dpi = RZImageEditing::dpi(m_picture.size(), m_imprint->geometry().bounds().size());
    if (m_ppi) {
        m_ppi->setRange(1, int(std::max<qint64>(1, m_dpi)));
        // Starts at the picture's own resolution, which is also the maximum: resampling can only
        // keep or reduce it.
        m_ppi->setValue(m_ppi->maximum());
    }
    for (QWidget *control : findChildren<QWidget *>())
        control->setEnabled(true);
    // With the pixmap in the label's top left corner, a mouse position in the label is also a
    // pixel of the screen copy; eventFilter() relies on that.
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    updatePreview();
    // Laid out around the waiting text: grown to show the whole preview.
    adjustSize();
}

// A run still going is taken back.
ImageToolDialog::~ImageToolDialog() = default;

QString ImageToolDialog::title(Tool tool)
{
    switch (tool) {
    case Tool::Crop:
        return ImageToolCommands::cropName();
    case Tool::Adjust:
        return ImageToolCommands::adjustName();
    case Tool::Resample:
        return ImageToolCommands::resampleName();
    case Tool::MakeTransparent:
        return ImageToolCommands::makeTransparentName();
    case Tool::DeskewAndAdjust:
        return tr("Deskew and Adjust Image");
    }
    return {};
}

void ImageToolDialog::addControls()
{
    auto *form = new QFormLayout;
    // Added before the first addButton(), which creates the button box, so the controls stand
    // above the buttons.
    static_cast<QVBoxLayout *>(layout())->addLayout(form);
    if (m_tool == Tool::Adjust || m_tool == Tool::DeskewAndAdjust) {
        m_skew = centredSlider(this);
        m_exposure = centredSlider(this);
        m_contrast = centredSlider(this);
        // Plain Adjust leaves the picture straight.
        if (m_tool == Tool::DeskewAndAdjust)
            form->addRow(tr("Skew"), m_skew);
        else
            m_skew->hide();
        form->addRow(tr("Exposure"), m_exposure);
        form->addRow(tr("Contrast"), m_contrast);
        for (QSlider *slider : {m_skew, m_exposure, m_contrast})
            connect(slider, &QSlider::valueChanged, this, &ImageToolDialog::updatePreview);
        addButton(tr("Reset"), [this] {
            for (QSlider *slider : {m_skew, m_exposure, m_contrast})
                slider->setValue(0);
        });
    } else if (m_tool == Tool::Resample) {
        m_ppi = new QSpinBox(this); // its range comes with the picture
        m_colour = new QComboBox(this);
        // The order matters: operation() casts the index to ImageOps::Colour, and the compression
        // box is enabled for the first two entries only.
        m_colour->addItems({tr("Colour"), tr("Grey"), tr("Black and White"), tr("Black and White Dithered")});
        form->addRow(tr("Resolution (ppi)"), m_ppi);
        form->addRow(tr("Colours"), m_colour);
        m_jpeg = new QComboBox(this);
        // The number is kept as item data, and applyTo() reads that, not the label.
        for (const int quality : {100, 80, 60, 40})
            m_jpeg->addItem(quality == 100 ? tr("Unchanged") : tr("JPEG %1 %").arg(quality), quality);
        form->addRow(tr("Compression"), m_jpeg);
        // Black and white pictures are never stored as JPEG.
        connect(m_colour, &QComboBox::currentIndexChanged, this, [this](int index) { m_jpeg->setEnabled(index < 2); });
        connect(m_ppi, &QSpinBox::valueChanged, this, &ImageToolDialog::updatePreview);
        connect(m_colour, &QComboBox::currentIndexChanged, this, &ImageToolDialog::updatePreview);
    } else if (m_tool == Tool::MakeTransparent) {
        m_tolerance = new QSlider(Qt::Horizontal, this);
        m_tolerance->setRange(0, 100);
        m_tolerance->setValue(10);
        form->addRow(tr("Tolerance"), m_tolerance);
        connect(m_tolerance, &QSlider::valueChanged, this, &ImageToolDialog::updatePreview);
    }
    // The object name is how startReading() recognises the one button to leave enabled.
    addButton(tr("Cancel"), [this] { reject(); })->setObjectName(u"cancel"_s);
    if (m_tool == Tool::Crop) {
        addButton(tr("Crop"), [this] { crop(false); });
        addButton(tr("Crop and Scale to Fit"), [this] { crop(true); });
        return;
    }
    if (m_tool == Tool::MakeTransparent) {
        addButton(tr("Make Transparent"), [this] { applyTo(ImageToolCommands::Scope::Image); });
        return;
    }
    addButton(tr("Apply"), [this] { applyTo(ImageToolCommands::Scope::Image); });
    addButton(tr("Apply to Page"), [this] { applyTo(ImageToolCommands::Scope::Page); });
    addButton(tr("Apply to Document"), [this] { applyTo(ImageToolCommands::Scope::Document); });
}

QPushButton *ImageToolDialog::addButton(const QString &text, std::function<void()> action)
{
    // The first call creates the box, later ones find it. All buttons have the action role, which
    // closes nothing by itself, so each action has to accept or reject the dialog.
    auto *box = findChild<QDialogButtonBox *>();
    if (!box) {
        box = new QDialogButtonBox(this);
        layout()->addWidget(box);
    }
    QPushButton *button = box->addButton(text, QDialogButtonBox::ActionRole);
    // Otherwise Enter, typed in the resolution box for instance, could press a button and start a
    // run.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

// Copies the control values into the returned function, so a run keeps the settings it started
// with even if the controls change.
ImageToolCommands::Operation ImageToolDialog::operation() const
{
    switch (m_tool) {
    case Tool::Adjust:
    case Tool::DeskewAndAdjust: {
        const double skew = m_skew->value() / 100.0, exposure = m_exposure->value() / 100.0,
                     contrast = m_contrast->value() / 100.0;
        return [=](const QImage &image) { return ImageOps::adjust(image, skew, exposure, contrast); };
    }
    case Tool::Resample: {
        // A ratio and not a resolution: at 300 ppi a setting of 150 gives 0.5, and each picture of
        // a page or document run is resampled by that same 0.5.
        const double ratio = m_ppi->value() / double(std::max<qint64>(1, m_dpi));
        const auto colour = ImageOps::Colour(m_colour->currentIndex());
        return [=](const QImage &image) { return ImageOps::resample(image, ratio, colour); };
    }
    case Tool::MakeTransparent: {
        // Before a pixel is picked the result is a null image; updatePreview() does not call this
        // for Make Transparent.
        if (!m_picked)
            return [](const QImage &) { return QImage(); };
        const QPoint at = *m_picked;
        const double tolerance = m_tolerance->value() / 100.0;
        return [=](const QImage &image) { return ImageOps::makeTransparent(image, at, tolerance); };
    }
    case Tool::Crop:
        break;
    }
    return [](const QImage &image) { return image; };
}

void ImageToolDialog::updatePreview()
{
    if (m_screenCopy.isNull())
        return; // still reading: the preview says so
    QImage shown = m_screenCopy;
    if (m_tool == Tool::MakeTransparent && m_picked) {
        // The picked pixel's place in the screen copy.
        const QPoint at(m_picked->x() * m_screenCopy.width() / m_picture.width(),
                        m_picked->y() * m_screenCopy.height() / m_picture.height());
        shown = ImageOps::makeTransparent(m_screenCopy, at, m_tolerance->value() / 100.0);
    } else if (m_tool != Tool::Crop && m_tool != Tool::MakeTransparent) {
        // Until a colour is picked Make Transparent shows the picture as it is.
        shown = operation()(m_screenCopy);
    }
    QPixmap pixmap(m_screenCopy.size());
    // The grey shows through wherever the result is transparent.
    pixmap.fill(QColor(191, 191, 191));
    QPainter painter(&pixmap);
    // Drawn over the full size of the copy, so a resampled, smaller result is stretched and its
    // loss of detail can be seen.
    painter.drawImage(QRect(QPoint(0, 0), m_screenCopy.size()), shown);
    if (!m_dragged.isEmpty()) {
        painter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        // A drawn outline is one pixel wider and higher than its rectangle; taking that off keeps
        // it inside the selection.
        painter.drawRect(m_dragged.adjusted(0, 0, -1, -1));
    }
    painter.end();
    m_preview->setPixmap(pixmap);
}

QPoint ImageToolDialog::picturePixel(QPoint at) const
{
    if (m_screenCopy.isNull())
        return {};
    // The reverse of the mapping in updatePreview(): (100, 50) becomes (400, 200). A press beyond
    // the copy, at x 480 for instance, gives 1920 and is held to 1919, the last column.
    return {std::clamp(at.x() * m_picture.width() / m_screenCopy.width(), 0, m_picture.width() - 1),
            std::clamp(at.y() * m_picture.height() / m_screenCopy.height(), 0, m_picture.height() - 1)};
}

bool ImageToolDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_preview || m_screenCopy.isNull() || (m_tool != Tool::Crop && m_tool != Tool::MakeTransparent))
        return QDialog::eventFilter(watched, event);
    const auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!mouse)
        return QDialog::eventFilter(watched, event);
    const QPoint at = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        // In the crop tool a press only notes the start; an earlier rectangle stays until the
        // pointer is dragged.
        m_dragStart = at;
        if (m_tool == Tool::MakeTransparent)
            m_picked = picturePixel(at);
    } else if (event->type() == QEvent::MouseMove && m_tool == Tool::Crop) {
        // Dragging up or left gives a negative size, which normalized() turns round: from (300,
        // 200) to (250, 150) is a 50 x 50 rectangle at (250, 150). The intersection cuts off what
        // lies outside the picture. Without mouse tracking, moves arrive only while a button is
        // held.
        m_dragged = QRect(m_dragStart, QSize(at.x() - m_dragStart.x(), at.y() - m_dragStart.y())).normalized().intersected(QRect(QPoint(0, 0), m_screenCopy.size()));
    } else {
        return QDialog::eventFilter(watched, event);
    }
    updatePreview();
    return true;
}

void ImageToolDialog::crop(bool scaleToFit)
{
    // The dragged rectangle in page space (y up), from its share of the preview.
    const QRectF bounds = m_imprint->geometry().bounds();
    // Without a rectangle there is nothing to crop, and the button closes the dialog like Cancel.
    if (m_dragged.isEmpty() || m_screenCopy.isNull()) {
        reject();
        return;
    }
    const double sx = bounds.width() / m_screenCopy.width(), sy = bounds.height() / m_screenCopy.height();
    // QRectF::bottom() is the larger y, the upper edge on the page. For bounds at (100, 50) sized
    // 240 x 120 and a copy of 480 x 240, both factors are 0.5; a drag at (40, 20) sized 100 x 60
    // becomes (120, 130) sized 50 x 30, its upper edge at 160, 10 below the picture's 170.
    const QRectF selection(bounds.left() + m_dragged.left() * sx,
                           bounds.bottom() - (m_dragged.top() + m_dragged.height()) * sy, m_dragged.width() * sx,
                           m_dragged.height() * sy);
    ImageToolCommands::crop(m_undo, m_imprint, selection, scaleToFit, m_selection, m_pixelBudget);
    accept();
}

void ImageToolDialog::applyTo(ImageToolCommands::Scope scope)
{
    // One run at a time: a second click while pictures are being changed is ignored.
    if (m_run)
        return;
    m_run = std::make_unique<ImageToolRun>(m_undo, ImageToolCommands::targets(m_imprint, scope), operation(),
                                           title(m_tool), m_selection,
                                           m_jpeg && m_jpeg->isEnabled() ? m_jpeg->currentData().toInt() : 100,
                                           m_pixelBudget);
    // One picture changes at once.
    if (m_run->count() <= 1)
        return stepRun();
    m_progress = new QProgressDialog(tr("Changing the pictures…"), tr("Cancel"), 0, int(m_run->count()), this);
    m_progress->setWindowTitle(title(m_tool));
    m_progress->setWindowModality(Qt::WindowModal);
    // Both switched off so that the progress dialog does not reset or hide itself at its maximum;
    // endRun() removes it.
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    m_progress->setMinimumDuration(0);
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, this, [this] { endRun(true); });
    m_stepper.start();
}

void ImageToolDialog::stepRun()
{
    if (!m_run)
        return m_stepper.stop();
    m_run->step();
    if (m_run->atEnd())
        return endRun(false);
    // A modal progress dialog takes events here: its Cancel may end the run.
    if (m_progress)
        m_progress->setValue(int(m_run->done()));
}

void ImageToolDialog::endRun(bool cancelled)
{
    m_stepper.stop();
    if (m_progress) {
        // Deleted later, since this may be running inside the dialog's own canceled signal or its
        // setValue().
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    // Taken out of the member first, so that a late timer tick finds no run and, after a cancel,
    // applyTo() can start a new one.
    const std::unique_ptr<ImageToolRun> run = std::move(m_run);
    if (cancelled)
        return run->cancel(); // nothing changed: the dialog stays for another try
    run->finish();
    // Pictures left out as too large are reported after the rest has been finished; the dialog
    // closes once the message is dismissed.
    if (run->tooLarge() > 0) {
        QMessageBox box(QMessageBox::Information, title(m_tool),
                        tr("%n picture(s) stayed as they were.", nullptr, int(run->tooLarge())), QMessageBox::Ok, this);
        box.setInformativeText(ImageToolCommands::tooLargeMessage(m_pixelBudget));
        box.exec();
    }
    accept();
}

#include "moc_ImageToolDialog.cpp"

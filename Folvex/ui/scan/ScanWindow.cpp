/*
 * Lets the user pick a scanner, scan with it and put the result into a document. The constructor
 * starts a search on a pool thread; the devices found fill the list, choosing one reads its
 * options on a pool thread again, and startScan hands the settings to the backend. The backend's
 * end comes to scanFinished, which shows an overview in the preview or has the file imported and
 * passed to deliver. Worker results return to the main thread through the application object, and
 * setScanning keeps the controls in step with the selection and the scan.
 */
#include "ui/scan/ScanWindow.h"

#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "services/scan/ScanImport.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/document/DocumentWindow.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/stationery/NewDocumentCommands.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A row's text may be vendor and model, so the name that identifies the device is kept apart under
// this role.
constexpr int kDeviceNameRole = Qt::UserRole;
constexpr QSize kPreviewSize(340, 440);

} // namespace

ScanWindow::ScanWindow(NewDocumentCommands &commands, DocumentWindow *target, const QString &scanFolder)
    : m_commands(commands),
      m_defaults(UserDefaults::standard()),
      m_target(target),
      m_scanFolder(scanFolder),
      m_devices(new QTreeWidget(this)),
      m_mode(new QComboBox(this)),
      m_resolution(new QComboBox(this)),
      m_source(new QComboBox(this)),
      m_preview(new QLabel(this)),
      m_status(new QLabel(this)),
      m_progress(new QProgressBar(this)),
      m_overviewButton(new QPushButton(tr("Overview"), this)),
      m_scanButton(new QPushButton(tr("Scan"), this)),
      m_cancelButton(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Import from Scanner"));
    m_devices->setHeaderHidden(true);
    m_devices->setRootIsDecorated(false);
    m_devices->setItemsExpandable(false);
    m_devices->setMinimumWidth(220);
    // The order matters: showDevices puts local scanners under item 0 and shared ones under item
    // 1.
    for (const QString &title : {ScannerBackend::devicesTitle, ScannerBackend::sharedTitle}) {
        auto *header = new QTreeWidgetItem(m_devices, {title});
        // Headers are never chosen.
        header->setFlags(Qt::ItemIsEnabled);
        QFont bold = header->font(0);
        bold.setBold(true);
        header->setFont(0, bold);
    }
    // chosenMode casts the item data back to the enum, so it does not depend on the translated
    // titles.
    m_mode->addItem(tr("Color"), int(ScannerBackend::Mode::color));
    m_mode->addItem(tr("Gray"), int(ScannerBackend::Mode::gray));
    m_mode->addItem(tr("Black & White"), int(ScannerBackend::Mode::lineart));
    m_preview->setFixedSize(kPreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_progress->setRange(0, 100);
    m_progress->hide();
    m_cancelButton->hide();

    auto *settings = new QFormLayout;
    settings->addRow(tr("Mode:"), m_mode);
    settings->addRow(tr("Resolution:"), m_resolution);
    settings->addRow(tr("Source:"), m_source);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_overviewButton);
    buttons->addWidget(m_scanButton);
    auto *right = new QVBoxLayout;
    right->addWidget(m_preview);
    right->addLayout(settings);
    right->addLayout(buttons);
    auto *left = new QVBoxLayout;
    left->addWidget(m_devices);
    left->addWidget(m_status);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    connect(m_devices, &QTreeWidget::itemSelectionChanged, this, &ScanWindow::deviceChosen);
    connect(m_overviewButton, &QPushButton::clicked, this, [this] { startScan(true); });
    connect(m_scanButton, &QPushButton::clicked, this, [this] { startScan(false); });
    connect(m_cancelButton, &QPushButton::clicked, &m_backend, &ScannerBackend::cancel);
    // Puts the controls back at the click, without waiting for the backend to report its end.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { setScanning(false); });
    // The bar runs from 0 to 100: a share of 0.5 shows as 50.
    connect(&m_backend, &ScannerBackend::progressChanged, this, [this](double share) { m_progress->setValue(int(share * 100)); });
    connect(&m_backend, &ScannerBackend::finished, this, &ScanWindow::scanFinished);
    setScanning(false);
    searchDevices();
}

ScanWindow::~ScanWindow() = default;

// Stops a running scan before the window goes. closed() comes last, as the owner lets the window
// go after it.
void ScanWindow::closeEvent(QCloseEvent *event)
{
    m_backend.cancel();
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

void ScanWindow::searchDevices()
{
    m_status->setText(tr("Looking for scanners…"));
    // Finding network scanners takes a while: the window stays responsive meanwhile.
    const QPointer<ScanWindow> self(this);
    QThreadPool::globalInstance()->start([self] {
        const QList<ScannerDevice> found = SaneScanner::devices();
        // Posted to the application, since the window may be gone by now. self is tested only
        // there, on the main thread: a test on the worker could be outdated before the pointer is
        // used.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, found] {
            if (self)
                self->showDevices(found);
        }, Qt::QueuedConnection);
    });
}

// Replaces the rows under both headers, so a second call lists nothing twice. A scanner without a
// vendor is shown by its device name, others by vendor and model.
void ScanWindow::showDevices(const QList<ScannerDevice> &devices)
{
    for (int index = 0; index < m_devices->topLevelItemCount(); ++index) {
        QTreeWidgetItem *header = m_devices->topLevelItem(index);
        qDeleteAll(header->takeChildren());
    }
    const QString lastUsed = m_defaults.stringForKey(lastUsedDeviceNameKey);
    QTreeWidgetItem *remembered = nullptr;
    for (const ScannerDevice &device : devices) {
        const int group = device.isShared() ? 1 : 0;
        const QString label = device.vendor.isEmpty() ? device.name : u"%1 %2"_s.arg(device.vendor, device.model);
        auto *row = new QTreeWidgetItem(m_devices->topLevelItem(group), {label});
        row->setToolTip(0, device.name);
        row->setData(0, kDeviceNameRole, device.name);
        if (device.name == lastUsed)
            remembered = row;
    }
    // The user cannot expand items here, so rows under a collapsed header would stay hidden.
    m_devices->expandAll();
    m_status->setText(devices.isEmpty() ? tr("No scanners found") : QString());
    const QVariant selectFirst = m_defaults.objectForKey(selectFirstScannerKey);
    // A missing preference counts as yes; a stored false leaves the remembered scanner unchosen.
    // Making the row current also selects it, which runs deviceChosen and so reads its options.
    if (remembered && (!selectFirst.isValid() || selectFirst.toBool()))
        m_devices->setCurrentItem(remembered);
    setScanning(false);
}

// Empty when nothing is selected. Headers cannot be selected, so a selected row carries a device
// name.
QString ScanWindow::selectedDevice() const
{
    const QList<QTreeWidgetItem *> selected = m_devices->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, kDeviceNameRole).toString();
}

// Runs on a change of selection, also to none. The previous scanner's resolutions and sources go
// first, and setScanning(false) sets the scan buttons by the new selection.
void ScanWindow::deviceChosen()
{
    const QString device = selectedDevice();
    m_resolution->clear();
    m_source->clear();
    setScanning(false);
    if (device.isEmpty())
        return;
    m_defaults.setObject(lastUsedDeviceNameKey, device);
    // Opening a device may take a while (a network scanner): its options come when they are read.
    const QPointer<ScanWindow> self(this);
    QThreadPool::globalInstance()->start([self, device] {
        const std::optional<ScannerOptions> options = SaneScanner::options(device);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, device, options] {
            // The user may have moved on meanwhile: if one scanner's options arrive once another
            // is selected, they are dropped. Options that could not be read add nothing to the
            // lists.
            if (self && options && self->selectedDevice() == device)
                self->showOptions(*options);
        }, Qt::QueuedConnection);
    });
}

void ScanWindow::showOptions(const ScannerOptions &options)
{
    for (int dpi : options.resolutions)
        m_resolution->addItem(tr("%1 dpi").arg(dpi), dpi);
    // Chooses 300 dpi if offered, else the first entry: for 75, 150 and 300 findData gives 2; for
    // 200 and 400 it gives -1, which max turns into 0.
    m_resolution->setCurrentIndex(std::max(0, m_resolution->findData(300)));
    m_source->addItems(options.sources);
}

ScannerBackend::Mode ScanWindow::chosenMode() const
{
    return ScannerBackend::Mode(m_mode->currentData().toInt());
}

// Overview and Scan take the same path and differ in the flag given to the backend. The controls
// switch to the scanning state only if the backend has started.
void ScanWindow::startScan(bool overview)
{
    const QString device = selectedDevice();
    if (device.isEmpty())
        return;
    const ScannerBackend::Settings settings{chosenMode(), m_resolution->currentData().toInt(), m_source->currentText()};
    m_overview = overview;
    if (m_backend.start(device, settings, overview, m_scanFolder))
        setScanning(true);
}

// Also called with false when no scan ran, to set the buttons after the list or the selection
// changed: they need a chosen device and no scan running.
void ScanWindow::setScanning(bool scanning)
{
    // While a scan runs the scanner stays chosen.
    m_devices->setEnabled(!scanning);
    const bool ready = !scanning && !selectedDevice().isEmpty();
    m_overviewButton->setEnabled(ready);
    m_scanButton->setEnabled(ready);
    m_progress->setVisible(scanning);
    m_cancelButton->setVisible(scanning);
    if (scanning)
        m_progress->setValue(0);
}

// The order of the tests decides: a cancelled scan ends silently, an error is logged and shown, an
// overview image goes to the preview without an import, and what remains is a scanned file to
// import.
void ScanWindow::scanFinished(const ScannerBackend::Outcome &outcome)
{
    setScanning(false);
    if (outcome.cancelled)
        return;
    if (!outcome.error.isEmpty()) {
        ScannerBackend::scanLog(u"scan error: %1"_s.arg(outcome.error));
        showError(outcome.error);
        return;
    }
    if (!outcome.overview.isNull()) {
        // Fits the image into the 340 by 440 preview and keeps its proportions: 400 by 880 is
        // halved to 200 by 440.
        m_preview->setPixmap(QPixmap::fromImage(outcome.overview.scaled(kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        return;
    }
    // The import's callback does not keep the window alive, so it tests self first and drops the
    // result if the window has gone.
    const QPointer<ScanWindow> self(this);
    const int mrcLevel = int(QBPreferencesManager::sharedManager().ocrMRCLevel());
    ScanImport::importScan(outcome.file, chosenMode() == ScannerBackend::Mode::lineart, mrcLevel,
                           [self](const std::shared_ptr<RZPDFDocument> &document, const QString &error) {
                               if (!self)
                                   return;
                               if (document) {
                                   self->deliver(document);
                                   return;
                               }
                               ScannerBackend::scanLog(u"scan error: no data"_s);
                               self->showError(error);
                           });
}

// Without a target, or once its window has been destroyed, the scan opens as a new untitled
// document whose window becomes the target. Two scans in a row that start without a target
// therefore give one document: the second goes into the first one's window while that exists.
void ScanWindow::deliver(const std::shared_ptr<RZPDFDocument> &scanned)
{
    if (!m_target) {
        scanned->setDocumentEdited(true);
        m_target = m_commands.showUntitled(scanned);
        Q_EMIT scanImported(scanned);
        return;
    }
    const auto document = m_target->document();
    // On refusal the scan is dropped, and scanImported is not emitted.
    if (!ScanImport::insertLastPage(*document, *scanned, NewDocumentCommands::pageShown(*m_target->pageView()))) {
        showError(tr("The document's permissions do not allow changing its pages."));
        return;
    }
    m_target->raise();
    m_target->activateWindow();
    Q_EMIT scanImported(document);
}

// open() returns at once, so no nested event loop runs here; the alert deletes itself when it is
// closed.
void ScanWindow::showError(const QString &message)
{
    auto *alert = new QMessageBox(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

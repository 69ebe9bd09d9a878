#pragma once

#include "platform/SaneScanner.h"
#include "services/scan/ScannerBackend.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class DocumentWindow;
class NewDocumentCommands;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RZPDFDocument;
class UserDefaults;

// Import from Scanner: the scanners under "Devices" and "Shared", the chosen one's mode,
// resolution and source, Overview and Scan. Each scan becomes a new untitled document, or a
// page inserted after the page shown of the document that was in front when the window
// opened (while its window stays open). The scanner used last is chosen again. While a scan
// runs no other scanner can be chosen. One per application, let go by its owner once closed.
// Main thread.
class ScanWindow : public QWidget
{
    Q_OBJECT
public:
    static inline const QString lastUsedDeviceNameKey = u"QB_lastUsedDeviceName"_s;
    static inline const QString selectFirstScannerKey = u"selectFirstScanner"_s;

    ScanWindow(NewDocumentCommands &commands, DocumentWindow *target, const QString &scanFolder);
    ~ScanWindow() override;

    // The document each scan goes into; none: a new one.
    DocumentWindow *target() const { return m_target; }
    QTreeWidget *deviceList() const { return m_devices; }
    QLabel *status() const { return m_status; }
    ScannerBackend &backend() { return m_backend; }
    // The devices found (a search runs once as the window opens).
    void showDevices(const QList<ScannerDevice> &devices);
    // What a finished scan becomes (the backend's end, or a file from elsewhere).
    void scanFinished(const ScannerBackend::Outcome &outcome);

Q_SIGNALS:
    // A scan went into a document.
    void scanImported(const std::shared_ptr<RZPDFDocument> &document);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void searchDevices();
    QString selectedDevice() const;
    void deviceChosen();
    void showOptions(const ScannerOptions &options);
    void startScan(bool overview);
    void setScanning(bool scanning);
    void deliver(const std::shared_ptr<RZPDFDocument> &scanned);
    void showError(const QString &message);
    ScannerBackend::Mode chosenMode() const;

    NewDocumentCommands &m_commands;
    UserDefaults &m_defaults;
    QPointer<DocumentWindow> m_target;
    const QString m_scanFolder;
    ScannerBackend m_backend;
    bool m_overview = false;
    QTreeWidget *m_devices;
    QComboBox *m_mode;
    QComboBox *m_resolution;
    QComboBox *m_source;
    QLabel *m_preview;
    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_overviewButton;
    QPushButton *m_scanButton;
    QPushButton *m_cancelButton;
};

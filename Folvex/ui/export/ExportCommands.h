#pragma once

#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ExportChoices;
class ExportResult;
class LocalExport;
class Progress;
class QAction;

class QDialog;
class QMenu;
class QWidget;
class RZPDFBackgroundPageRenderer;
class RZPDFDocument;
class RZProgressWindowController;
class UserDefaults;

// File ▸ Export… of a document window: the export panel, then the export into a private
// temporary folder one page per turn of the event loop under a progress sheet whose Stop ends
// it, then a save panel with "Open after saving" that puts the result in its place. The
// document is exported as it is in memory, unsaved changes included. A stopped or failed export,
// and a result not saved, leave nothing behind. Every dialog is window-modal and opened with
// open(). Main thread.
class ExportCommands : public QObject
{
    Q_OBJECT
public:
    using Opener = std::function<void(const QString &path)>;

    // `open` shows a saved result in its default application.
    ExportCommands(QWidget *window, std::shared_ptr<RZPDFDocument> document, UserDefaults &defaults,
                   RZPDFBackgroundPageRenderer &renderer, Opener open = {});
    ~ExportCommands() override;

    QAction *exportAction() const { return m_exportAction; }
    // Enabled for a document with pages and nothing under way.
    void updateAction();
    // Shows the export panel.
    void exportDocument();

    // The panel, sheet or save panel up now (tests answer them).
    QDialog *dialog() const { return m_dialog; }
    QCheckBox *openAfterSaving() const { return m_openAfterSaving; }

Q_SIGNALS:
    // An export ended: saved at `path`, or not (stopped, failed, not saved).
    void finished(const QString &path, bool saved);

private:
    struct Run;

    void panelEnded(int code, const std::shared_ptr<ExportChoices> &choices);
    void performLocalExport(const ExportChoices &choices);
    void runNext();
    void convertLocally(const ExportChoices &choices);
    void conversionEnded(const QByteArray &converted);
    // A progress sheet on the window titled `title` with the document's name for %1; `counted`
    // shows "3/12".
    RZProgressWindowController *showProgressSheet(const QString &title, Progress *progress, bool counted);
    void closeProgressSheet();
    void askWhereToSave();
    // After a conversion's save panel was cancelled: discard the result, or show the panel again.
    void askToDiscard();
    void save(const QString &path);
    void end(const QString &path, bool saved);
    void alert(const QString &message, const QString &detail);
    QString baseName() const;

    QWidget *m_window;
    std::shared_ptr<RZPDFDocument> m_document;
    UserDefaults &m_defaults;
    RZPDFBackgroundPageRenderer &m_renderer;
    Opener m_open;
    QAction *m_exportAction;
    std::unique_ptr<Run> m_run;
    QPointer<QDialog> m_dialog;
    QPointer<QCheckBox> m_openAfterSaving;
};

#pragma once

#include "model/webimport/WebImportSettings.h"

#include <QDialog>

#include <memory>

class DocumentOpener;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;
class UserDefaults;
class WebImport;
struct WebImportResult;

// File ▸ New from Web Page…: the address (or a local index file), depth, scope, page limit,
// paper, margins and the address footer; Create runs the import under "Processing 3 of 12 web
// pages." with Cancel, and the result opens as an untitled document. The settings are kept on
// Create and on Cancel. Main thread.
class WebImportPanel : public QDialog
{
    Q_OBJECT
public:
    WebImportPanel(DocumentOpener &opener, UserDefaults &defaults, qint64 measure, QWidget *parent = nullptr);
    ~WebImportPanel() override;

    // The File menu's item (Ctrl+Alt+W); each use opens a panel of its own.
    static void addToMenu(QMenu *file, DocumentOpener &opener);

    // Create: starts the import when the address holds one, else says so and stays.
    void create();
    // Cancel: ends a running import, or closes the panel keeping its settings.
    void cancelPanel();
    bool isImporting() const { return m_import != nullptr; }
    QLineEdit *addressField() const { return m_address; }
    QLabel *processedLabel() const { return m_processed; }
    QPushButton *createButton() const { return m_create; }

protected:
    // Escape: as Cancel.
    void reject() override { close(); }
    // Closing ends a running import, or keeps the settings shown; it is never refused.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFields(QWidget *form);
    void showSettings();
    WebImportSettings settingsShown() const;
    void chooseIndexFile();
    void pageSetup();
    void showProgress(qsizetype number, qsizetype count, const QString &text);
    void importFinished(const WebImportResult &result);

    DocumentOpener &m_opener;
    UserDefaults &m_defaults;
    WebImportSettings m_settings;
    std::unique_ptr<WebImport> m_import;

    QWidget *m_form = nullptr;
    QLineEdit *m_address = nullptr;
    QSpinBox *m_levels = nullptr;
    QComboBox *m_scope = nullptr;
    QSpinBox *m_maximumPages = nullptr;
    QCheckBox *m_includeURLs = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
    QLabel *m_pageSetup = nullptr;
    QLabel *m_processed = nullptr;
    QLabel *m_progressText = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_create = nullptr;
};

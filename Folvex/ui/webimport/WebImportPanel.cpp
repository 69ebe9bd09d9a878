/*
 * Runs a web import from a dialog and opens the result as an untitled document. The settings go
 * from the stored defaults into m_settings, from there into the widgets through showSettings, and
 * back through settingsShown when the user creates or closes. Create saves them, starts a single
 * import and swaps the form for progress widgets; the import's finished signal then opens the
 * document or shows an error, and closes the panel. Whether m_import is set is the shared state:
 * it blocks a second start and decides whether closing cancels the import or saves the fields.
 */
#include "ui/webimport/WebImportPanel.h"

#include "model/document/RZPDFDocument.h"
#include "platform/UserDefaults.h"
#include "services/settings/QBPreferencesManager.h"
#include "services/webimport/WebImport.h"
#include "ui/document/DocumentOpener.h"
#include "ui/stationery/NewDocumentCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The defaults are registered before they are read. The settings must be read before buildFields,
// which takes the units label from m_settings.measure, and showSettings comes last because it
// writes into widgets that buildFields makes.
WebImportPanel::WebImportPanel(DocumentOpener &opener, UserDefaults &defaults, qint64 measure, QWidget *parent)
    : QDialog(parent), m_opener(opener), m_defaults(defaults)
{
    setWindowTitle(tr("New from Web Page"));
    setAttribute(Qt::WA_DeleteOnClose);
    WebImportSettings::registerDefaults(m_defaults);
    m_settings = WebImportSettings::read(m_defaults, measure);

    auto *layout = new QVBoxLayout(this);
    m_form = new QWidget(this);
    buildFields(m_form);
    layout->addWidget(m_form);
    m_processed = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progressText = new QLabel(this);
    // The progress widgets take no room in the layout until create shows them.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_processed, m_progress, m_progressText}) {
        layout->addWidget(widget);
        widget->hide();
    }
    auto *buttons = new QDialogButtonBox(this);
    m_create = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &WebImportPanel::create);
    connect(buttons->addButton(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &WebImportPanel::cancelPanel);
    layout->addWidget(buttons);
    showSettings();
}

// Defined here because the header only forward-declares WebImport, and unique_ptr needs the
// complete type to delete it.
WebImportPanel::~WebImportPanel() = default;

void WebImportPanel::addToMenu(QMenu *file, DocumentOpener &opener)
{
    // The opener is the action's context object, so the lambda, which holds a reference to it, is
    // no longer called once the opener is destroyed. The panel has no parent and deletes itself on
    // close.
    file->addAction(tr("New from Web Page…"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W), &opener, [&opener] {
        auto *panel = new WebImportPanel(opener, UserDefaults::standard(),
                                         QBPreferencesManager::sharedManager().measurementUnits());
        panel->show();
        panel->raise();
        panel->activateWindow();
    });
}

void WebImportPanel::buildFields(QWidget *form)
{
    auto *fields = new QFormLayout(form);
    fields->setContentsMargins({});
    m_address = new QLineEdit(form);
    m_address->setPlaceholderText(u"https://"_s);
    auto *choose = new QPushButton(tr("Choose Index File…"), form);
    connect(choose, &QPushButton::clicked, this, &WebImportPanel::chooseIndexFile);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(choose);
    fields->addRow(tr("Address:"), addressRow);
    m_levels = new QSpinBox(form);
    m_levels->setRange(0, 99);
    fields->addRow(tr("Levels:"), m_levels);
    m_scope = new QComboBox(form);
    // The item's index is the stored followOption value, so reordering these items would change
    // the meaning of saved settings.
    m_scope->addItems({tr("Same Folder"), tr("Same Site"), tr("Anywhere")});
    fields->addRow(tr("Follow links:"), m_scope);
    m_maximumPages = new QSpinBox(form);
    m_maximumPages->setRange(0, 100000);
    fields->addRow(tr("At most:"), m_maximumPages);
    m_includeURLs = new QCheckBox(tr("Print each page's address at its foot"), form);
    fields->addRow(QString(), m_includeURLs);
    // This order, top, left, bottom, right, is the index order of marginsConverted; showSettings
    // and settingsShown copy by the same index.
    const QString names[4] = {tr("Top:"), tr("Left:"), tr("Bottom:"), tr("Right:")};
    auto *marginsRow = new QHBoxLayout;
    for (int index = 0; index < 4; ++index) {
        m_margins[index] = new QDoubleSpinBox(form);
        m_margins[index]->setRange(0, 10000);
        marginsRow->addWidget(new QLabel(names[index], form));
        marginsRow->addWidget(m_margins[index]);
    }
    marginsRow->addWidget(new QLabel(WebImportSettings::unitsText(m_settings.measure), form));
    fields->addRow(tr("Margins:"), marginsRow);
    m_pageSetup = new QLabel(form);
    auto *setup = new QPushButton(tr("Page Setup…"), form);
    connect(setup, &QPushButton::clicked, this, &WebImportPanel::pageSetup);
    auto *setupRow = new QHBoxLayout;
    setupRow->addWidget(m_pageSetup, 1);
    setupRow->addWidget(setup);
    fields->addRow(tr("Paper:"), setupRow);
}

void WebImportPanel::showSettings()
{
    m_address->setText(m_settings.urlString);
    m_levels->setValue(int(m_settings.levels));
    // A stored value outside the three items is pulled to the nearest one: 7 selects index 2, -1
    // selects index 0.
    m_scope->setCurrentIndex(std::clamp(int(m_settings.followOption), 0, 2));
    m_maximumPages->setValue(int(m_settings.maximumPages));
    m_includeURLs->setChecked(m_settings.includeURLs);
    for (int index = 0; index < 4; ++index)
        m_margins[index]->setValue(m_settings.marginsConverted[size_t(index)]);
    m_pageSetup->setText(m_settings.pageSetupText());
}

WebImportSettings WebImportPanel::settingsShown() const
{
    // Starts from a copy of m_settings so that values without an editable field, such as the page
    // setup chosen in pageSetup, are carried over.
    WebImportSettings settings = m_settings;
    settings.urlString = m_address->text();
    settings.levels = m_levels->value();
    settings.followOption = m_scope->currentIndex();
    settings.maximumPages = m_maximumPages->value();
    settings.includeURLs = m_includeURLs->isChecked();
    for (int index = 0; index < 4; ++index)
        settings.marginsConverted[size_t(index)] = m_margins[index]->value();
    return settings;
}

void WebImportPanel::create()
{
    // m_import is not reset after a run, so one panel starts at most one import.
    if (m_import)
        return;
    // Saved before the address is checked, so an address that is turned down is still kept. The
    // form stays usable for another try because m_import is not yet set.
    m_settings = settingsShown();
    m_settings.save(m_defaults);
    const auto address = WebImportSettings::addressIn(m_settings.urlString);
    if (!address) {
        QMessageBox alert(QMessageBox::Warning, windowTitle(), tr("Invalid URL"), QMessageBox::Ok, this);
        alert.setInformativeText(tr("Type the address of a web page, or choose a local index file."));
        alert.exec();
        return;
    }
    m_import = std::make_unique<WebImport>(
        WebImportRequest{*address, m_settings.options(), m_settings.pageLayout(), m_settings.includeURLs});
    // The signals are connected before start, so that nothing reported early in the run is missed.
    connect(&m_import->crawl(), &WebImportCrawl::progress, this, &WebImportPanel::showProgress);
    connect(&m_import->crawl(), &WebImportCrawl::pageLimitReached, this, [] { QApplication::beep(); });
    connect(m_import.get(), &WebImport::finished, this, &WebImportPanel::importFinished);
    m_form->setEnabled(false);
    m_create->setEnabled(false);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_processed, m_progress, m_progressText})
        widget->show();
    m_import->start();
}

void WebImportPanel::cancelPanel()
{
    // Both cases, running and idle, are handled in closeEvent, so Cancel, Escape and the window's
    // close button act alike.
    close();
}

void WebImportPanel::closeEvent(QCloseEvent *event)
{
    // With an import there is nothing to save, since create stored the settings and disabled the
    // form. importFinished also comes through here with m_import still set, so cancel is called on
    // a finished import too.
    if (m_import) {
        m_import->cancel();
    } else {
        m_settings = settingsShown();
        m_settings.save(m_defaults);
    }
    // QDialog's own handling would reject, which closes again from within this close and is
    // refused: the panel would stay.
    event->accept();
}

void WebImportPanel::chooseIndexFile()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Choose the folder of the web pages"),
                                                             QBPreferencesManager::sharedManager().localDocumentsFolder());
    if (folder.isEmpty())
        return;
    // The folder is remembered even if the file dialog that follows is cancelled; the address
    // changes only once a file is chosen.
    QBPreferencesManager::sharedManager().setLocalDocumentsPath(folder);
    const QString file = QFileDialog::getOpenFileName(this, tr("Select Index File"), folder,
                                                      tr("Web pages and text (*.html *.htm *.xhtml *.txt)"));
    if (!file.isEmpty())
        m_address->setText(WebImportSettings::indexFileAddress(file));
}

void WebImportPanel::pageSetup()
{
    // The printer only carries the page layout into the dialog and back out. A cancelled dialog
    // leaves m_settings as it was.
    QPrinter printer;
    printer.setPageLayout(m_settings.pageLayout());
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_settings.setPageLayout(printer.pageLayout());
    m_pageSetup->setText(m_settings.pageSetupText());
}

void WebImportPanel::showProgress(qsizetype number, qsizetype count, const QString &text)
{
    m_processed->setText(tr("Processing %1 of %2 web pages.").arg(number).arg(count));
    // The bar shows the pages done before the current one, with number counted from 1: page 3 of
    // 12 gives 2 / 12 * 100, cut to 16, and page 12 gives 91.
    m_progress->setValue(int(double(number - 1) / double(count) * 100));
    m_progressText->setText(text);
}

void WebImportPanel::importFinished(const WebImportResult &result)
{
    // An import without PDF data and data that yields no document end the same way: a warning with
    // the import's own message, or the general one if that is empty, and then the panel closes.
    const auto document = result.pdf.isEmpty() ? nullptr : WebImportAssembly::untitledDocument(result.pdf);
    if (!document) {
        QMessageBox::warning(this, windowTitle(), result.errorMessage.isEmpty() ? WebImport::noPageMessage() : result.errorMessage);
        close();
        return;
    }
    NewDocumentCommands::of(m_opener).showUntitled(document);
    // Delete-on-close is deferred to the event loop, so the import is not destroyed while its
    // finished signal is still being delivered.
    close();
}

#include "moc_WebImportPanel.cpp"

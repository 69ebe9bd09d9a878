/*
 * Lists the attached document's files in a table and runs commands on them. attach() only
 * remembers the document while the pane is hidden; listFiles() makes the model at the first show,
 * or earlier when model() or table() is called, and leaves an existing one alone. The context menu
 * and the button share one set of actions, and a double click previews. The commands read and
 * change files through the model and report its failures in a message box. detach() drops the
 * model and the document, while the temporary folder of opened files stays until the controller
 * goes.
 */
#include "ui/sidebar/RZAttachmentsViewController.h"

#include "model/document/RZPDFDocument.h"
#include "model/sidebar/AttachmentsModel.h"
#include "ui/window/CommandIcons.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMimeType>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RZAttachmentsViewController", text);
}

// A picture or a text shown as it is; none for other kinds.
QWidget *previewOf(const QByteArray &bytes, const QMimeType &type)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The bytes are tried as a picture first, whatever their declared type; the reader opens the
    // buffer itself and recognises the format from the content.
    if (const QImage image = reader.read(); !image.isNull()) {
        auto *label = new QLabel;
        label->setPixmap(QPixmap::fromImage(image));
        auto *scroll = new QScrollArea;
        scroll->setWidget(label);
        return scroll;
    }
    // inherits() is also true for types derived from text/plain, such as source code, so those get
    // a text preview too.
    if (type.inherits(u"text/plain"_s)) {
        auto *text = new QPlainTextEdit(QString::fromUtf8(bytes));
        text->setReadOnly(true);
        return text;
    }
    return nullptr;
}

} // namespace

RZAttachmentsViewController::RZAttachmentsViewController() = default;

RZAttachmentsViewController::~RZAttachmentsViewController()
{
    detach();
}

QString RZAttachmentsViewController::title() const
{
    return QCoreApplication::translate("SidebarController", "Attachments");
}

AttachmentsModel *RZAttachmentsViewController::model()
{
    // Asking for the model lists the files even if the pane was never shown. Without an attached
    // document the result is null.
    listFiles();
    return m_model.get();
}

QTableView *RZAttachmentsViewController::table()
{
    listFiles();
    return m_table;
}

QWidget *RZAttachmentsViewController::widget()
{
    if (m_widget)
        return m_widget;
    m_widget = new QWidget;
    m_widget->setObjectName(title());
    m_table = new QTableView(m_widget);
    m_table->setObjectName(u"attachmentsTable"_s);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The table's own actions form its context menu, so adding a command below is enough to put it
    // there.
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *button = new QToolButton(m_widget);
    button->setText(QCoreApplication::translate("RZAttachmentsViewController", "Actions"));
    button->setIcon(CommandIcons::forCommand(u"moreCommands:"_s));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(button->text());
    button->setAccessibleName(button->text());
    button->setPopupMode(QToolButton::InstantPopup);
    const std::pair<const char *, void (RZAttachmentsViewController::*)()> commands[] = {
        {"Preview", &RZAttachmentsViewController::preview},        {"Open…", &RZAttachmentsViewController::openSelected},
        {"Extract…", &RZAttachmentsViewController::extractSelected}, {"Attach File…", &RZAttachmentsViewController::attachFile},
        {"Remove", &RZAttachmentsViewController::removeSelected},
    };
    for (const auto &[title, slot] : commands) {
        auto *action = new QAction(tr(title), m_table);
        connect(action, &QAction::triggered, this, slot);
        // The same action object serves the table and the button, so its text and state cannot
        // differ between them.
        m_table->addAction(action);
        button->addAction(action);
    }
    connect(m_table, &QAbstractItemView::doubleClicked, this, &RZAttachmentsViewController::preview);
    auto *layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    layout->addWidget(button, 0, Qt::AlignLeft);
    m_widget->installEventFilter(this);
    return m_widget;
}

void RZAttachmentsViewController::attach(const SidebarContext &context)
{
    detach();
    widget();
    m_document = context.document;
    // Listing the files walks every page: a hidden pane lists them when it is first shown.
    if (m_widget->isVisible())
        listFiles();
}

void RZAttachmentsViewController::listFiles()
{
    // An existing model means the files are already listed, so repeated shows cost nothing. The
    // document is set only after attach() has called widget(), so the table is made before it gets
    // a model.
    if (m_model || !m_document)
        return;
    m_model = std::make_unique<AttachmentsModel>(m_document);
    m_table->setModel(m_model.get());
    // A save or revert reads the document's files again.
    connect(m_document.get(), &RZPDFDocument::pagesWereSavedOrReverted, m_model.get(), &AttachmentsModel::refresh);
}

bool RZAttachmentsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && event->type() == QEvent::Show)
        listFiles();
    return QObject::eventFilter(watched, event);
}

void RZAttachmentsViewController::detach()
{
    // The table lets go of the model before the model is destroyed. Destroying it also ends its
    // connection to the document's save and revert signal.
    if (m_table)
        m_table->setModel(nullptr);
    m_model.reset();
    m_document.reset();
}

int RZAttachmentsViewController::selectedRow() const
{
    // A table that was never given a model has no selection model. The result -1 means that no row
    // is selected; in single selection mode the first row is the only one.
    const QModelIndexList rows = m_table && m_table->selectionModel() ? m_table->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RZAttachmentsViewController::showError(const QString &message) const
{
    QMessageBox::warning(m_widget, title(), message);
}

void RZAttachmentsViewController::preview()
{
    const int row = selectedRow();
    if (!m_model || row < 0)
        return;
    QString error;
    // No value means that reading failed, with the reason in error. An empty file is a value and
    // goes on to previewOf().
    const std::optional<QByteArray> bytes = m_model->bytes(row, &error);
    if (!bytes)
        return showError(error);
    QWidget *content = previewOf(*bytes, m_model->typeOf(row));
    if (!content)
        return showError(tr("“%1” has no preview.").arg(m_model->entry(row).name));
    // The dialog does not block the application and deletes itself when closed. Its content holds
    // its own picture or text, so it needs neither the model nor bytes afterwards.
    auto *window = new QDialog(m_widget);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(m_model->entry(row).name);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(content);
    window->resize(600, 500);
    window->show();
}

void RZAttachmentsViewController::openSelected()
{
    const int row = selectedRow();
    if (!m_model || row < 0)
        return;
    const QString name = AttachmentsModel::baseName(m_model->entry(row).name);
    const QMimeType type = m_model->typeOf(row);
    // Refused before the question is asked, so the user's confirmation cannot override it.
    if (AttachmentsModel::isExecutable(type))
        return showError(tr("“%1” is a program or a script (%2): it is not opened from a document.").arg(name, type.comment()));
    const auto answer = QMessageBox::question(m_widget, title(),
                                              tr("Open “%1” (%2) in its application?").arg(name, type.comment()));
    if (answer != QMessageBox::Yes)
        return;
    // Made at the first opening and reused by later ones. QTemporaryDir removes the folder with
    // its files when the controller is destroyed.
    if (!m_openedFiles)
        m_openedFiles = std::make_unique<QTemporaryDir>();
    // One folder of its own per opening, so that files of one name never meet.
    const QString folder = m_openedFiles->filePath(QString::number(QDateTime::currentMSecsSinceEpoch()));
    if (!m_openedFiles->isValid() || !QDir().mkpath(folder))
        return showError(tr("No private folder could be made for “%1”.").arg(name));
    // Access is narrowed to the owner before the file is written, so the file does not lie in a
    // more open folder even briefly.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const AttachmentsModel::Written written = m_model->extract(row, folder, true);
    // An empty path is the sign of failure; the reason is then in error.
    if (written.path.isEmpty())
        return showError(written.error);
    QDesktopServices::openUrl(QUrl::fromLocalFile(written.path));
}

void RZAttachmentsViewController::extractSelected()
{
    const int row = selectedRow();
    if (!m_model || row < 0)
        return;
    const QString folder = QFileDialog::getExistingDirectory(m_widget, tr("Extract To"));
    if (folder.isEmpty())
        return;
    // The base name keeps the target directly inside the chosen folder, whatever path the entry's
    // name contains.
    const QString target = QDir(folder).filePath(AttachmentsModel::baseName(m_model->entry(row).name));
    if (QFileInfo::exists(target)) {
        const auto answer = QMessageBox::question(m_widget, title(), tr("“%1” exists. Replace it?").arg(target));
        // Any answer but Yes, or an old file that cannot be removed, ends the command before
        // anything is written.
        if (answer != QMessageBox::Yes || !QFile::remove(target))
            return;
    }
    const AttachmentsModel::Written written = m_model->extract(row, folder);
    if (written.path.isEmpty())
        showError(written.error);
}

void RZAttachmentsViewController::attachFile()
{
    // Attaching alters the document, so it needs the permission to modify, but no selected row.
    if (!m_model || !m_document || !m_document->permissions().canModify())
        return;
    const QString path = QFileDialog::getOpenFileName(m_widget, tr("Attach File"));
    QString error;
    // A cancelled file dialog gives an empty path and ends quietly, without an error message.
    if (!path.isEmpty() && !m_model->attach(path, &error))
        showError(error);
}

void RZAttachmentsViewController::removeSelected()
{
    const int row = selectedRow();
    // Removing alters the document as well, so it needs the same permission as attaching, and a
    // selected row.
    if (m_model && m_document && m_document->permissions().canModify() && row >= 0)
        m_model->remove(row);
}

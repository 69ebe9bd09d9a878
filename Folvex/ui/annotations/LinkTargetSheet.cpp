/*
 * Shows a dialog for a link's target with one tab each for a page, a web address and another PDF
 * file. editLink() fills it from the link, runs it and applies the result only if the user
 * accepts. In between, changes to the tab or a field lead to validate(), which asks
 * LinkTargetRules whether the current values will do and sets the Ok button and the explanation to
 * match. The path to another file is kept relative to the document, so that tab needs a document
 * that has been saved.
 */
#include "ui/annotations/LinkTargetSheet.h"

#include "model/annotations/RZPDFAnnotationLink.h"
#include "model/document/RZPDFDocument.h"
#include "services/settings/QBPreferencesManager.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The layout moves the fields over to the new page, which from then on owns them in place of the
// sheet.
QWidget *formPage(const std::initializer_list<std::pair<QString, QWidget *>> &rows)
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    for (const auto &[label, field] : rows)
        form->addRow(label, field);
    return page;
}

} // namespace

LinkTargetSheet::LinkTargetSheet(const RZPDFDocument &document, const LinkSheetValues &values, QWidget *parent)
    : QDialog(parent)
    , m_document(document)
    , m_tabs(new QTabWidget(this))
    , m_pageNumber(new QLineEdit(values.pageNumber, this))
    , m_url(new QLineEdit(values.url, this))
    , m_fileName(new QLineEdit(values.relativePath, this))
    , m_filePageNumber(new QLineEdit(values.filePageNumber, this))
    , m_browse(new QPushButton(tr("Choose…"), this))
    , m_why(new QLabel(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(tr("Link Target"));
    setWindowModality(Qt::WindowModal);
    // For a document of 12 pages the range is 1 to 12. An empty document would give 1 to 0, so the
    // upper end is held at 1 or more.
    m_pageNumber->setValidator(new QIntValidator(1, int(qMax<qsizetype>(1, document.pageCount())), this));
    m_filePageNumber->setValidator(new QIntValidator(1, 1000000, this));
    m_fileName->setReadOnly(true);
    m_url->setPlaceholderText(QStringLiteral("https://"));
    // The order of the tabs is part of the stored values: tab 0 is the page, 1 the address and 2
    // the file. Moving a tab would change what LinkSheetValues::tab means.
    m_tabs->addTab(formPage({{tr("Page:"), m_pageNumber}}), tr("Page"));
    m_tabs->addTab(formPage({{tr("Address:"), m_url}}), tr("URL"));
    auto *fileRow = new QWidget(this);
    auto *fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(m_fileName);
    fileLayout->addWidget(m_browse);
    m_tabs->addTab(formPage({{tr("File:"), fileRow}, {tr("Page:"), m_filePageNumber}}), tr("File"));
    m_tabs->setCurrentIndex(values.tab);
    // A link to another file is kept relative to this document's folder: without a file it has none.
    const bool hasFile = !document.fileURL().isEmpty();
    m_browse->setEnabled(hasFile);
    if (!hasFile) {
        // A message and not a path, so values() must not pass it on for a document without a file.
        m_fileName->setText(tr("Save this document first"));
        m_fileName->setStyleSheet(QStringLiteral("color: red"));
    }
    m_why->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_why);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &LinkTargetSheet::browseFiles);
    connect(m_tabs, &QTabWidget::currentChanged, this, &LinkTargetSheet::validate);
    // The file name is missing from this list because it is read-only and changes through
    // browseFiles(), which validates by itself.
    for (QLineEdit *field : {m_pageNumber, m_url, m_filePageNumber})
        connect(field, &QLineEdit::textChanged, this, &LinkTargetSheet::validate);
    // Sets the first state of the button and the text, as the fields were filled before the
    // signals were connected.
    validate();
}

LinkSheetValues LinkTargetSheet::values() const
{
    LinkSheetValues values;
    values.tab = m_tabs->currentIndex();
    values.pageNumber = m_pageNumber->text();
    values.url = m_url->text();
    // Without a document file the field holds the "Save this document first" message, so an empty
    // path is returned instead.
    values.relativePath = m_document.fileURL().isEmpty() ? QString() : m_fileName->text();
    values.filePageNumber = m_filePageNumber->text();
    return values;
}

void LinkTargetSheet::validate()
{
    // An empty refusal means that the values are acceptable; otherwise the same text tells the
    // user why Ok is disabled.
    const QString refusal = LinkTargetRules::refusal(values(), m_document);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(refusal.isEmpty());
    m_why->setText(refusal);
}

void LinkTargetSheet::browseFiles()
{
    const QString current = LinkTargetRules::absolutePathFor(m_fileName->text(), m_document.fileURL());
    // The chooser starts beside the file already linked, or in this document's folder when none is
    // set yet.
    const QString start = m_fileName->text().isEmpty() ? QFileInfo(m_document.fileURL()).absolutePath()
                                                       : QFileInfo(current).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Select"), start, tr("PDF documents (*.pdf *.PDF)"),
                                                        nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return;
    m_fileName->setText(LinkTargetRules::relativePathFor(chosen, m_document.fileURL()));
    // The old page number belonged to the previous file.
    m_filePageNumber->setText(QStringLiteral("1"));
    // Needed even though the page field validates on change: if it already read "1", setting it
    // again sends no signal and the new path would go unchecked.
    validate();
}

bool LinkTargetSheet::editLink(RZPDFAnnotationLink &link, RZPDFDocument &document, QWidget *window)
{
    LinkTargetSheet sheet(document, LinkTargetRules::valuesFor(link, document), window);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    // Zero means that no link was applied. Only another result is remembered as the default kind
    // for links and reported as a change.
    const int kind = LinkTargetRules::apply(sheet.values(), link, document);
    if (kind != 0)
        QBPreferencesManager::sharedManager().setDefaultLinkType(quint8(kind));
    return kind != 0;
}

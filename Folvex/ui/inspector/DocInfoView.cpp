/*
 * Fills a form of line edits from the current document and writes edits of the unlocked ones back
 * to it. The document is held weakly, so each refresh and each write locks it first, and an
 * expired one counts as no document. A new document brings a full refresh that ends with the page
 * fields, while a new starting page refreshes those alone. A finished edit takes the opposite
 * path, collecting the text attributes and handing them to DocInfoRules.
 */
#include "ui/inspector/DocInfoView.h"

#include "model/document/DocInfoRules.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "platform/ByteCountText.h"

#include <QBPDFKit/document/QBPDFDocument.h>

#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>

DocInfoView::DocInfoView(QWidget *parent) : QWidget(parent)
{
    auto *form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_title = addField(tr("Title:"), true);
    m_author = addField(tr("Author:"), true);
    m_subject = addField(tr("Subject:"), true);
    m_keywords = addField(tr("Keywords:"), true);
    m_application = addField(tr("Application:"), false);
    m_producer = addField(tr("Producer:"), false);
    m_created = addField(tr("Created:"), false);
    m_modified = addField(tr("Modified:"), false);
    m_fileSize = addField(tr("File size:"), false);
    m_pageCount = addField(tr("Pages:"), false);
    m_pageSize = addField(tr("Page size:"), false);
    // Comes last because it writes to every field made above. With no document yet, the texts come
    // out empty and the page count is 0.
    documentLoaded();
}

QLineEdit *DocInfoView::addField(const QString &label, bool editable)
{
    auto *field = new QLineEdit(this);
    field->setReadOnly(!editable);
    // The object name is made from the translated label, so it changes with the language: "File
    // size:" loses its colon and becomes "file-size".
    field->setObjectName(label.chopped(1).toLower().replace(u' ', u'-'));
    if (editable)
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            // The signal also comes when the field merely loses focus. Typing sets the modified
            // flag and setText() clears it, so leaving an untouched field writes nothing.
            if (field->isModified())
                textFieldDidChange();
            // Return and the later loss of focus can both emit the signal; clearing the flag keeps
            // the second from writing the same text again.
            field->setModified(false);
        });
    // The cast relies on the constructor having installed the form layout before the first call.
    static_cast<QFormLayout *>(layout())->addRow(label, field);
    return field;
}

void DocInfoView::setDocument(const std::shared_ptr<RZPDFDocument> &document)
{
    m_document = document;
    documentLoaded();
}

void DocInfoView::setStartingPageInView(qint64 index)
{
    m_startingPageInView = index;
    refreshPageFields();
}

void DocInfoView::documentLoaded()
{
    const auto document = m_document.lock();
    const auto pdf = document ? document->pdfDocument() : nullptr;
    const QVariantMap attributes = pdf ? pdf->documentAttributes() : QVariantMap();
    const std::pair<QLineEdit *, QString> texts[] = {
        {m_title, DocInfoRules::title},         {m_author, DocInfoRules::author},     {m_subject, DocInfoRules::subject},
        {m_keywords, DocInfoRules::keywords}, {m_application, DocInfoRules::creator}, {m_producer, DocInfoRules::producer},
    };
    // A missing attribute gives an empty text, which also clears what the previous document left
    // in the field.
    for (const auto &[field, key] : texts)
        field->setText(attributes.value(key).toString());
    const auto dateText = [&attributes](const QString &key) {
        const QDateTime date = DocInfoRules::dateOf(attributes.value(key));
        return date.isValid() ? QLocale().toString(date.toLocalTime(), QLocale::ShortFormat) : QString();
    };
    m_created->setText(dateText(DocInfoRules::creationDate));
    m_modified->setText(dateText(DocInfoRules::modificationDate));
    // From the file on disk: writing the document out to measure it would cost a save.
    m_fileSize->setText(ByteCountText::humanReadableBase10(
        document && !document->fileURL().isEmpty() ? quint64(std::max<qint64>(0, QFileInfo(document->fileURL()).size())) : 0));
    const bool editable = document && pdf && document->permissions().canModify();
    for (QLineEdit *field : {m_title, m_author, m_subject, m_keywords})
        field->setEnabled(editable);
    refreshPageFields();
}

void DocInfoView::refreshPageFields()
{
    const auto document = m_document.lock();
    const qint64 count = document ? document->pageCount() : 0;
    m_pageCount->setText(QString::number(count));
    // With no document the count is 0, so the range test also guards the dereference. Index 0 in a
    // document of 0 pages leaves the size empty.
    m_pageSize->setText(m_startingPageInView >= 0 && m_startingPageInView < count
                            ? DocInfoRules::pageSizeText(document->pageAtIndex(m_startingPageInView)->croppedMediaBox().size())
                            : QString());
}

void DocInfoView::textFieldDidChange()
{
    const auto document = m_document.lock();
    if (!document)
        return;
    // Application and Producer cannot be typed into but are sent along too, with the text they
    // show.
    DocInfoRules::changeAttributes(*document, {{DocInfoRules::title, m_title->text()},
                                               {DocInfoRules::author, m_author->text()},
                                               {DocInfoRules::subject, m_subject->text()},
                                               {DocInfoRules::keywords, m_keywords->text()},
                                               {DocInfoRules::creator, m_application->text()},
                                               {DocInfoRules::producer, m_producer->text()}});
}

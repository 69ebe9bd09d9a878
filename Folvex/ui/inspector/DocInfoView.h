#pragma once

#include <QWidget>
#include <memory>

class QLineEdit;
class RZPDFDocument;

// The document-information category of the properties panel: title, author, subject and
// keywords editable while the document may be changed; creator, producer, dates, file size,
// page count and the size of the page in view shown. Main thread.
class DocInfoView : public QWidget
{
    Q_OBJECT
public:
    explicit DocInfoView(QWidget *parent = nullptr);

    void setDocument(const std::shared_ptr<RZPDFDocument> &document);
    void setStartingPageInView(qint64 index);
    // Every field again from the document.
    void documentLoaded();

private:
    QLineEdit *addField(const QString &label, bool editable);
    void textFieldDidChange();
    void refreshPageFields();

    std::weak_ptr<RZPDFDocument> m_document;
    qint64 m_startingPageInView = 0;
    QLineEdit *m_title, *m_author, *m_subject, *m_keywords, *m_application, *m_producer;
    QLineEdit *m_created, *m_modified, *m_fileSize, *m_pageCount, *m_pageSize;
};

#pragma once

#include "model/links/LinkTargetRules.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RZPDFAnnotationLink;
class RZPDFDocument;

// The sheet in which the user chooses where a link goes: a page of this document, a web or mail
// address, or a page of another PDF file. OK is enabled only while the selected tab's fields
// make a target.
class LinkTargetSheet : public QDialog
{
    Q_OBJECT
public:
    LinkTargetSheet(const RZPDFDocument &document, const LinkSheetValues &values, QWidget *parent);
    LinkSheetValues values() const;

    // Shows the sheet for the link on `window`; OK retargets the link and remembers its kind as
    // the default for new links. True when the link changed.
    static bool editLink(RZPDFAnnotationLink &link, RZPDFDocument &document, QWidget *window);

private:
    void browseFiles();
    void validate();

    const RZPDFDocument &m_document;
    QTabWidget *m_tabs;
    QLineEdit *m_pageNumber;
    QLineEdit *m_url;
    QLineEdit *m_fileName;
    QLineEdit *m_filePageNumber;
    QPushButton *m_browse;
    QLabel *m_why;
    QDialogButtonBox *m_buttons;
};

#pragma once

#include "ui/sidebar/SidebarPane.h"

#include <QObject>
#include <QPointer>
#include <memory>

class AttachmentsModel;
class QTableView;
class QTemporaryDir;

// The sidebar's fourth tab: the files the document carries, its own and those of its
// file-attachment annotations. Preview shows a picture or a text in a window of the program;
// Open writes the file, readable by the user alone, into a private temporary folder and hands it
// to its application only after the user confirmed its name and type, and never a program or a
// script; Extract writes it into a chosen folder under its base name; Attach and Remove change
// the document's own files. Main thread.
class RZAttachmentsViewController : public QObject, public SidebarPane
{
    Q_OBJECT
public:
    RZAttachmentsViewController();
    ~RZAttachmentsViewController() override;

    QString title() const override;
    QWidget *widget() override;
    void attach(const SidebarContext &context) override;
    void detach() override;

    // The list, read from the document at the first call or show.
    AttachmentsModel *model();
    QTableView *table();
    void preview();
    void openSelected();
    void extractSelected();
    void attachFile();
    void removeSelected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Builds the list of files once the pane has a document and is shown.
    void listFiles();
    int selectedRow() const;
    void showError(const QString &message) const;

    QPointer<QWidget> m_widget;
    QPointer<QTableView> m_table;
    std::unique_ptr<AttachmentsModel> m_model;
    std::shared_ptr<RZPDFDocument> m_document;
    // Files opened from the document, kept until the pane goes.
    std::unique_ptr<QTemporaryDir> m_openedFiles;
};

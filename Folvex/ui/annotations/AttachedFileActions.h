#pragma once

#include <QList>
#include <memory>

class QBPDFFile;
class QWidget;
class RZPDFAnnotationFileAttachment;

// The window's side of attachments: choosing the file of a new attachment,
// and opening or saving an attached file once the user agreed. Main thread.
class AttachedFileActions
{
public:
    // The file chooser for a new attachment; false when cancelled or the file cannot be read.
    static bool chooseAttachedFile(RZPDFAnnotationFileAttachment &attachment, QWidget *window);
    // Asks, naming the file and its type, then opens a private copy in its application, or
    // saves the file into a folder; programs are only ever saved.
    static void openAttachedFile(const RZPDFAnnotationFileAttachment &attachment, QWidget *window);
    // Saves the files into a folder the user chooses, reporting those that were skipped.
    static void saveToUserSelectedFolder(const QList<std::shared_ptr<QBPDFFile>> &files, QWidget *window);
};

/*
 * Runs the dialogs for attached files: picking a file to attach, asking before one is opened, and
 * saving files to a folder. Opening goes through a question box that leads to a private copy
 * handed to the desktop, to the same folder saving that can be called directly, or to nothing.
 * AttachmentFiles decides what may be opened and writes the copies, while the code here only asks
 * and reports.
 */
#include "ui/annotations/AttachedFileActions.h"

#include "model/annotations/RZPDFAnnotationFileAttachment.h"
#include "model/sidebar/AttachmentFiles.h"

#include <QBPDFKit/files/QBPDFFile.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

namespace {

// The class is no QObject and has no tr() of its own, so the translation context is named here.
QString tr(const char *text)
{
    return QCoreApplication::translate("AttachedFileActions", text);
}

// The private folders of opened copies live as long as the application: the other
// application may still be reading them.
QTemporaryDir &newPrivateFolder()
{
    // Each copy gets a folder of its own, so files with equal names do not collide. The pointers
    // keep a returned reference valid when the vector grows.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>());
    return *folders.back();
}

} // namespace

bool AttachedFileActions::chooseAttachedFile(RZPDFAnnotationFileAttachment &attachment, QWidget *window)
{
    const QString path = QFileDialog::getOpenFileName(window, tr("Attach File"), QString(), QString(), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return false;
    // A cancelled chooser ends silently above; only a failed attach is reported.
    if (attachment.attachFileAtPath(path))
        return true;
    QMessageBox::warning(window, QString(), tr("\u201c%1\u201d could not be attached.").arg(path));
    return false;
}

void AttachedFileActions::openAttachedFile(const RZPDFAnnotationFileAttachment &attachment, QWidget *window)
{
    const auto file = attachment.file();
    if (!file)
        return;
    QString refusal;
    // An empty question means that the file may not be opened. The box then shows the refusal and
    // has no Open button, but saving is still offered.
    const QString question = AttachmentFiles::openQuestion(*file, &refusal);
    QMessageBox box(QMessageBox::Question, tr("Attached File"), question.isEmpty() ? refusal : question,
                    QMessageBox::Cancel, window);
    QPushButton *open = question.isEmpty() ? nullptr : box.addButton(tr("Open"), QMessageBox::AcceptRole);
    QPushButton *save = box.addButton(tr("Save to Folder…"), QMessageBox::ActionRole);
    box.exec();
    if (box.clickedButton() == save) {
        saveToUserSelectedFolder({file}, window);
        return;
    }
    // The null test comes first, as there is no Open button after a refusal.
    if (!open || box.clickedButton() != open)
        return;
    const AttachmentFiles::OpenCopy copy = AttachmentFiles::privateCopy(*file, newPrivateFolder());
    // A copy that was not written is never opened.
    if (copy.path.isEmpty())
        QMessageBox::warning(window, QString(), copy.error);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(copy.path));
}

void AttachedFileActions::saveToUserSelectedFolder(const QList<std::shared_ptr<QBPDFFile>> &files, QWidget *window)
{
    if (files.isEmpty())
        return;
    const QString folder = QFileDialog::getExistingDirectory(window, tr("Extract"), QString(),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty())
        return;
    // Collected first, so that several skipped files give one warning with a line for each.
    QStringList skipped;
    for (const AttachmentFiles::Saved &saved : AttachmentFiles(files).saveFilesToFolder(folder))
        if (!saved.skipped.isEmpty())
            skipped.append(saved.skipped);
    if (!skipped.isEmpty())
        QMessageBox::warning(window, QString(), skipped.join(u'\n'));
}

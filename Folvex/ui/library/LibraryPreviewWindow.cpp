/*
 * Displays one image in a small tool window that is reused for successive pictures. The label
 * holds the only copy kept here, so picture() reads it back from there.
 */
#include "ui/library/LibraryPreviewWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

LibraryPreviewWindow::LibraryPreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("libraryPreview"));
    setWindowTitle(tr("Library Item"));
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_label->setAlignment(Qt::AlignCenter);
    // The picture shows on white, as on a page.
    m_label->setStyleSheet(QStringLiteral("background: white"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_label);
}

bool LibraryPreviewWindow::showPicture(const QImage &picture)
{
    // Returning early leaves the previous picture and the window's visibility unchanged.
    if (picture.isNull())
        return false;
    m_label->setPixmap(QPixmap::fromImage(picture));
    // Fits the window to the new picture, as it may have kept the size of an earlier one.
    adjustSize();
    show();
    return true;
}

QImage LibraryPreviewWindow::picture() const
{
    return m_label->pixmap().toImage();
}

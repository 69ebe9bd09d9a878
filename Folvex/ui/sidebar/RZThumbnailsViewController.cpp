#include "ui/sidebar/RZThumbnailsViewController.h"

#include <QCoreApplication>

RZThumbnailsViewController::RZThumbnailsViewController()
    : PlaceholderPane(QCoreApplication::translate("SidebarController", "Thumbnails"))
{
}

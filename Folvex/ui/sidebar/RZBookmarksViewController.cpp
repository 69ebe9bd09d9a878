#include "ui/sidebar/RZBookmarksViewController.h"

#include <QCoreApplication>

RZBookmarksViewController::RZBookmarksViewController()
    : PlaceholderPane(QCoreApplication::translate("SidebarController", "Bookmarks"))
{
}

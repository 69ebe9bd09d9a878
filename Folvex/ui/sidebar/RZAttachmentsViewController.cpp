#include "ui/sidebar/RZAttachmentsViewController.h"

#include <QCoreApplication>

RZAttachmentsViewController::RZAttachmentsViewController()
    : PlaceholderPane(QCoreApplication::translate("SidebarController", "Attachments"))
{
}

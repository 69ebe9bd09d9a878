#include "ui/sidebar/RZAnnotationsViewController.h"

#include <QCoreApplication>

RZAnnotationsViewController::RZAnnotationsViewController()
    : PlaceholderPane(QCoreApplication::translate("SidebarController", "Annotations"))
{
}

#include "ui/sidebar/RZFormFieldsViewController.h"

#include <QCoreApplication>

RZFormFieldsViewController::RZFormFieldsViewController()
    : PlaceholderPane(QCoreApplication::translate("SidebarController", "Form Fields"))
{
}

/*
 * Composes window titles from a document's name, adding either the page in view or the edited
 * mark.
 */
#include "ui/window/TitleFormatter.h"

#include <QCoreApplication>

QString TitleFormatter::title(const QString &displayName, qint64 currentPage, qint64 totalPages, bool suppressPages)
{
    if (suppressPages || totalPages <= 0)
        return displayName;
    return QStringLiteral("%1 (%2 %3 of %4)")
        .arg(displayName, QCoreApplication::translate("TitleFormatter", "Page"))
        .arg(currentPage)
        .arg(totalPages);
}

QString TitleFormatter::withEditedMark(const QString &displayName, bool edited)
{
    QString name = displayName;
    // Qt shows a doubled placeholder as a literal "[*]", so "a[*]" becomes "a[*][*]" before the
    // real mark is added.
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    name += QStringLiteral("[*]");
    if (edited)
        name += QStringLiteral(" \u2014 ") + QCoreApplication::translate("TitleFormatter", "Edited");
    return name;
}

/*
 * Answers every resource request with an empty value and follows no link itself.
 */
#include "ui/welcome/InertTextBrowser.h"

InertTextBrowser::InertTextBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant InertTextBrowser::loadResource(int, const QUrl &)
{
    return {};
}

/*
 * Builds a separate window around one InertTextBrowser, fills it with the given HTML and takes the
 * window's size from the item's map.
 */
#include "ui/welcome/QBNewsWindow.h"

#include "ui/welcome/InertTextBrowser.h"

#include <QDesktopServices>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QBNewsWindow::QBNewsWindow(const QVariantMap &item, const QString &html, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("News"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new InertTextBrowser(this);
    m_view->setHtml(html);
    connect(m_view, &InertTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (url.scheme() == u"https")
            QDesktopServices::openUrl(url);
    });
    layout->addWidget(m_view);

    // A missing, non-numeric or non-positive side keeps its default, and each side is capped at
    // 2000: width 3000 without a height opens at 2000 by 360.
    QSize size(480, 360);
    if (const int width = item.value(u"width"_s).toInt(); width > 0)
        size.setWidth(width);
    if (const int height = item.value(u"height"_s).toInt(); height > 0)
        size.setHeight(height);
    resize(size.boundedTo(QSize(2000, 2000)));
}

/*
 * Lays out a product name, a version and a credits text read from an HTML file in the data folder.
 * A QLabel has no click signal, so the panel filters the version label's events and calls
 * clickVersion on a mouse release. The margins are evened out after the HTML is loaded, as they
 * are taken from its first paragraph.
 */
#include "ui/dialogs/QBAboutPanel.h"

#include "platform/ApplicationInfo.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

QBAboutPanel::QBAboutPanel(const QString &dataPath, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(ApplicationInfo::perhapsProString(tr("About Folvex")));
    auto *layout = new QVBoxLayout(this);
    auto *productName = new QLabel(QBAppDelegateAppName, this);
    QFont large = productName->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    productName->setFont(large);
    layout->addWidget(productName, 0, Qt::AlignHCenter);
    m_version = new QLabel(ApplicationInfo::appVersion(), this);
    m_version->installEventFilter(this);
    layout->addWidget(m_version, 0, Qt::AlignHCenter);
    m_credits = new QTextBrowser(this);
    // Clicking a link does not replace the credits with another page.
    m_credits->setOpenLinks(false);
    layout->addWidget(m_credits);

    QFile credits(dataPath + u"/Credits.html"_s);
    if (credits.open(QIODevice::ReadOnly)) {
        m_credits->setHtml(QString::fromUtf8(credits.readAll()));
        adjustCreditsMargins();
    } else {
        // This blocks until it is dismissed, after which the panel is still built, with empty
        // credits. It sits on the parent because the panel is not on screen yet.
        QMessageBox::warning(parent, tr("Credits Not Found"),
                             ApplicationInfo::perhapsProString(tr("The credits of Folvex could not be read. Reinstalling the Folvex package restores them.")));
    }
}

void QBAboutPanel::clickVersion()
{
    // Builds the whole text anew, so repeated clicks do not append the build version twice.
    m_version->setText(u"%1 (%2)"_s.arg(ApplicationInfo::appVersion(), ApplicationInfo::buildVersion()));
}

void QBAboutPanel::adjustCreditsMargins()
{
    QTextDocument *text = m_credits->document();
    const QTextBlockFormat first = text->begin().blockFormat();
    if (text->isEmpty() || first.properties().isEmpty())
        return;
    // Merging a format that holds just the two margins keeps the paragraphs' other settings. A
    // first left margin of 20 gives 20 on both sides.
    QTextBlockFormat margins;
    margins.setLeftMargin(first.leftMargin());
    margins.setRightMargin(first.leftMargin());
    QTextCursor cursor(text);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(margins);
    cursor.endEditBlock();
}

bool QBAboutPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_version && event->type() == QEvent::MouseButtonRelease)
        clickVersion();
    // The release is passed on, so the label still handles it as usual.
    return QDialog::eventFilter(watched, event);
}

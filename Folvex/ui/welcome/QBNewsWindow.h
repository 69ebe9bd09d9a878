#pragma once

#include <QWidget>
#include <QVariantMap>

class InertTextBrowser;

// Shows one news item's page as inert rich text, sized as the item asks; https links open in
// the desktop's browser, others do nothing.
class QBNewsWindow : public QWidget
{
    Q_OBJECT
public:
    QBNewsWindow(const QVariantMap &item, const QString &html, QWidget *parent = nullptr);

    InertTextBrowser *newsView() const { return m_view; }

private:
    InertTextBrowser *m_view = nullptr;
};

#pragma once

#include "ui/sidebar/SidebarPane.h"

#include <QPointer>

class QLabel;

// A sidebar pane whose contents are still to come: a label with its title, centred, which shows
// nothing of the document it is given.
class PlaceholderPane : public SidebarPane
{
public:
    explicit PlaceholderPane(const QString &title) : m_title(title) { }

    QString title() const override { return m_title; }
    QWidget *widget() override;
    void attach(const SidebarContext &) override { }
    void detach() override { }

private:
    QString m_title;
    QPointer<QLabel> m_label;
};

#pragma once

#include <QTextBrowser>

// A text browser that shows rich text and loads nothing: no images, style sheets or pages from
// anywhere, so text from outside can neither reach the network nor read local files. Link
// clicks are only reported (anchorClicked).
class InertTextBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit InertTextBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
};

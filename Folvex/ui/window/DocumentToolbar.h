#pragma once

#include <QStyle>
#include <QToolBar>
#include <functional>

class QAction;
class QIntValidator;
class QLineEdit;
class RZPDFDocDisplay;

// The document window's toolbar: back and forward, the page-number field, page up and down, the
// zoom field and zoom out and in. Its icons keep one size and it shows icons only or text under
// them, never text alone. Page Up and Page Down typed in either field page the document and the
// field keeps the focus. The fields follow the page view that has the keyboard. Main thread.
class DocumentToolbar : public QToolBar
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *back, *forward, *previousPage, *nextPage, *zoomOut, *zoomIn;
    };
    using ActiveView = std::function<RZPDFDocDisplay *()>;

    DocumentToolbar(const Actions &actions, ActiveView activeView, QWidget *parent = nullptr);

    QLineEdit *pageNumberField() const { return m_pageNumber; }
    QLineEdit *scaleFactorField() const { return m_scaleFactor; }
    // The fields show the active view's page and zoom (the window calls it when either changes).
    void refreshFields();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addButton(QAction *action, QStyle::StandardPixmap icon);
    QLineEdit *addField(const QString &toolTip, int characters);
    void changePageNumber();
    void changeScaleFactor();

    ActiveView m_activeView;
    QLineEdit *m_pageNumber;
    QIntValidator *m_pageValidator;
    QLineEdit *m_scaleFactor;
};

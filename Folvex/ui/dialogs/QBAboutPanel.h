#pragma once

#include <QDialog>

class QLabel;
class QTextBrowser;

// The about panel: product name, version (a click adds the build version), and the credits
// from the bundled data.
class QBAboutPanel : public QDialog
{
    Q_OBJECT
public:
    explicit QBAboutPanel(const QString &dataPath, QWidget *parent = nullptr);

    QLabel *versionLabel() const { return m_version; }
    QTextBrowser *credits() const { return m_credits; }
    // Shows the short version followed by the build version in parentheses.
    void clickVersion();
    // Gives every paragraph of the credits the first paragraph's left margin on both sides.
    // Text without a paragraph format at its start is left as it is.
    // Qt measures the right margin from the right edge, so it holds at any panel width.
    void adjustCreditsMargins();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_version = nullptr;
    QTextBrowser *m_credits = nullptr;
};

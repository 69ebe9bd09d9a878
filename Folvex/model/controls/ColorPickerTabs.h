#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

using namespace Qt::StringLiterals;

// The colour picker's tabs as laid out, and what a colour control keeps of them: the tab its
// colours do without is removed with its recorded size, the stored tab index is brought within
// the tabs present, and the window is resized to the chosen tab. Widget-free; main thread.
class ColorPickerTabs
{
public:
    struct Tab
    {
        QString identifier;
        // The size of the tab's view as laid out, before any tab was removed.
        QSize frameSize;
    };

    static inline const QString textColorIdentifier = u"textColor"_s;
    static inline const QString strokeColorIdentifier = u"strokeColor"_s;
    static inline const QString fillColorIdentifier = u"fillColor"_s;
    static inline const QString opacityIdentifier = u"opacity"_s;
    // The user default holding the index of the tab last selected.
    static inline const QString selectedTabViewItemIndexKey = u"colorPickerTabViewItemIndex"_s;

    explicit ColorPickerTabs(QList<Tab> tabs);

    // The tab a control does without: text colour when it hides its text colour, stroke colour
    // when its text colour has no border; empty when it keeps them all.
    static QString identifierRemovedFor(bool textColorHidden, bool textColorBordered);
    // Removes that tab with its size; its index before removal, or -1 when none went.
    int arrangeFor(bool textColorHidden, bool textColorBordered);

    const QList<Tab> &tabs() const { return m_tabs; }
    // The width of the view: that of the last tab as laid out, whichever tabs stay.
    int viewWidth() const { return m_viewWidth; }
    // The tab to open from a stored index: the stored one when a tab carries it, else the first.
    static int restoredIndex(qint64 storedIndex, int tabCount);
    // The window's frame while tab `index` is shown, the tab view being `tabViewHeight` high
    // now: taller or shorter by the difference, its top edge where it is.
    QRect windowFrameForTab(int index, const QRect &windowFrame, int tabViewHeight) const;

private:
    QList<Tab> m_tabs;
    int m_viewWidth = 0;
};

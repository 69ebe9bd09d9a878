/*
 * Keeps a list of tabs from which at most one is dropped per arrangement, and works out the index,
 * width and window height that go with it.
 */
#include "model/controls/ColorPickerTabs.h"

// m_tabs is declared before m_viewWidth and so is filled first; the width must come from it, the
// parameter being moved from.
ColorPickerTabs::ColorPickerTabs(QList<Tab> tabs)
    : m_tabs(std::move(tabs)), m_viewWidth(m_tabs.isEmpty() ? 0 : m_tabs.last().frameSize.width())
{
}

QString ColorPickerTabs::identifierRemovedFor(bool textColorHidden, bool textColorBordered)
{
    if (textColorHidden)
        return textColorIdentifier;
    return textColorBordered ? QString() : strokeColorIdentifier;
}

int ColorPickerTabs::arrangeFor(bool textColorHidden, bool textColorBordered)
{
    const QString removed = identifierRemovedFor(textColorHidden, textColorBordered);
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (!removed.isEmpty() && m_tabs[i].identifier == removed) {
            m_tabs.removeAt(i);
            return int(i);
        }
    }
    return -1;
}

// A negative stored index (a damaged preference) opens the first tab too.
int ColorPickerTabs::restoredIndex(qint64 storedIndex, int tabCount)
{
    return storedIndex >= 0 && storedIndex < tabCount ? int(storedIndex) : 0;
}

QRect ColorPickerTabs::windowFrameForTab(int index, const QRect &windowFrame, int tabViewHeight) const
{
    if (index < 0 || index >= m_tabs.size())
        return windowFrame;
    QRect frame = windowFrame;
    // A 300 high window whose 200 high tab view gives way to a 250 high tab becomes 350 high.
    frame.setHeight(windowFrame.height() + m_tabs[index].frameSize.height() - tabViewHeight);
    return frame;
}

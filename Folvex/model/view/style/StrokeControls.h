#pragma once

#include "model/view/style/StrokeStyleModel.h"
#include "model/view/style/StrokeWidthModel.h"
#include "model/view/style/ToolStyleDefaults.h"

#include <QObject>

class ToolState;
class UserDefaults;

// The stroke style and width controls of one page view, fed the view's selection, tool and
// style announcements, and sharing the per-tool defaults: what the editing bar's pop-ups and
// `folvexdoc stroke-style` both run. Main thread.
class StrokeControls : public QObject
{
    Q_OBJECT

public:
    StrokeControls(ObjectEditCommands &commands, ObjectSelection &selection, ToolState &tool, UserDefaults &defaults,
                   QObject *parent = nullptr);

    StrokeStyleModel &style() { return m_style; }
    StrokeWidthModel &width() { return m_width; }
    ToolStyleDefaults &defaults() { return m_defaults; }

private:
    StrokeControlContext context(ObjectEditCommands &commands);
    // A report to both controls, as the page view's selection notice.
    void report(const StrokeStyleModel::Items &selection, const QVariantMap &action);
    void toolChanged(int viewState, int menuState);

    ObjectSelection &m_selection;
    ToolStyleDefaults m_defaults;
    StrokeStyleModel m_style;
    StrokeWidthModel m_width;
};

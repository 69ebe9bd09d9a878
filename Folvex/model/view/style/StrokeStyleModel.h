#pragma once

#include "model/style/DashStyle.h"
#include "model/view/style/StrokeControlContext.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class RZPDFImprint;

// The stroke style pop-up without its widgets: the dash style and line ends it shows, whether
// it can be used and which line-end items it offers, following the selection and the tool;
// a choice applied to the selection as one undo step, or, with nothing selected, kept as the
// current tool's default. Item tags: 0 no stroke, 1 to 5 dash styles, 10 to 19 the line end
// tag − 10 at the start, 20 to 29 at the end. Main thread.
class StrokeStyleModel : public QObject
{
    Q_OBJECT

public:
    using Items = QList<std::shared_ptr<RZPDFImprint>>;
    // Which line-end items are offered.
    enum class Ends { none, start, both };
    struct ItemState
    {
        bool visible = true;
        bool enabled = true;
        bool checked = false;
    };

    explicit StrokeStyleModel(StrokeControlContext context);

    static const QStringList &propertyKeys();

    int strokeStyle() const { return m_style; }
    int startingEndpoint() const { return m_start; }
    int endingEndpoint() const { return m_end; }
    // The end shown in the title: 0 while only the start's items are offered.
    int shownEndingEndpoint() const { return m_display == Ends::start ? 0 : m_end; }
    bool isEnabled() const { return m_enabled; }
    Ends endpointDisplay() const { return m_display; }
    const DashStyle::PatternArray &patternArray() const { return m_pattern; }
    QStringList strokeEndpoints() const { return m_endpoints; }
    ItemState item(int tag) const;

    // The page view's reports: a selection (re-read from the objects), or with nothing selected
    // an action to keep as the tool's default, or nothing (the tool's defaults are shown).
    void report(const Items &selection, const QVariantMap &action);
    void toolReport(int viewState, int menuState);
    void choose(int tag);

signals:
    void changed();

private:
    void setPatternArray(const DashStyle::PatternArray &pattern);
    void setStrokeEndpoints(const QStringList &endpoints);
    void setEnabled(bool enabled);
    void setEndpointsVisible(bool ends, bool both);
    void setEndpointDisplay(Ends display);
    void examine(const Items &selection);
    // An action applies as it is when something is selected or it does not ask to check.
    bool appliesTo(const QVariantMap &action, const DashStyle::PatternArray &value) const;
    void setDefaults(const QVariantMap &action, int paletteState);
    void setPropertyValues(const QVariantMap &values);

    StrokeControlContext m_context;
    int m_toolState = 0;
    int m_paletteState = 0;
    int m_style = DashStyle::solid;
    int m_start = 0;
    int m_end = 0;
    bool m_enabled = true;
    bool m_endsVisible = false;
    bool m_bothVisible = true;
    Ends m_display = Ends::none;
    DashStyle::PatternArray m_pattern = QList<double>();
    QStringList m_endpoints{QStringLiteral("None"), QStringLiteral("None")};
};

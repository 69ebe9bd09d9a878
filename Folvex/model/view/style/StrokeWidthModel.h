#pragma once

#include "model/view/style/StrokeControlContext.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class RZPDFImprint;

// The stroke width pop-up without its widgets: the width it shows and its item tag (0 no line,
// 1 to 5 points, 6 any other width), whether it can be used, following the selection and the
// tool; a choice applied to the selection as one undo step (giving objects without a dash a
// solid one, and taking it away for no line), or, with nothing selected, kept as the current
// tool's default. Main thread.
class StrokeWidthModel : public QObject
{
    Q_OBJECT

public:
    using Items = QList<std::shared_ptr<RZPDFImprint>>;
    static constexpr int customTag = 6;
    static constexpr double maxCustomWidth = 144;

    explicit StrokeWidthModel(StrokeControlContext context);

    double strokeWidthF() const { return m_width; }
    // The width's item tag.
    int strokeWidth() const { return m_tag; }
    bool isEnabled() const { return m_enabled; }

    // A width the custom width dialog takes: 0 to 144 points.
    static bool isAcceptableCustomWidth(double width);

    void report(const Items &selection, const QVariantMap &action);
    void toolReport(int viewState, int menuState);
    // Tags 0 to 5; the custom width comes through chooseCustomWidth.
    void choose(int tag);
    // Refused (false) unless acceptable.
    bool chooseCustomWidth(double width);

signals:
    void changed();

private:
    void setStrokeWidthF(double width);
    void apply(double width, bool checkSelection);
    void setDefaultsAndValues(const QVariantMap &action, bool store);

    StrokeControlContext m_context;
    int m_toolState = 0;
    int m_paletteState = 0;
    double m_width = 1;
    int m_tag = 1;
    bool m_enabled = true;
};

#pragma once

#include <QImage>
#include <QString>

class StampStore;

// What the stamp editor edits, without widgets: the label (at most 200 characters), the look
// (0 dynamic, 1 sign-here, 2 standard business: stamp types 35 to 37) and the colour (0 red to
// 5 salmon), the preview of the finished stamp drawn from memory, and storing it among the
// user's stamps. Looks and colours outside their tables read as 2. Main thread.
class UserStampEditor
{
public:
    static constexpr int kMaximumLabelLength = 200;
    static constexpr int kPreviewHeight = 24;

    static int stampTypeFromTypeTag(int tag);
    static int typeTagFromStampType(int type);
    static int stampColorFromColorTag(int tag);
    static int colorTagFromStampColor(int color);

    const QString &label() const { return m_label; }
    // Cut to the longest label a stamp takes.
    void setLabel(const QString &label);
    int typeTag() const { return m_typeTag; }
    void setTypeTag(int tag) { m_typeTag = typeTagFromStampType(stampTypeFromTypeTag(tag)); }
    int colorTag() const { return m_colorTag; }
    void setColorTag(int tag) { m_colorTag = colorTagFromStampColor(stampColorFromColorTag(tag)); }
    int stampType() const { return stampTypeFromTypeTag(m_typeTag); }
    int stampColor() const { return stampColorFromColorTag(m_colorTag); }

    // The stamp drawn `kPreviewHeight` × the whole pixel ratio high, at least as wide; null
    // while the label is empty or when the stamp cannot be drawn.
    QImage preview(double pixelRatio, const QString &title = {}) const;
    // Enters the stamp first among the user's stamps; false with `error` when it cannot be.
    bool store(StampStore &stamps, QString *error) const;

private:
    QString m_label;
    int m_typeTag = 2;
    int m_colorTag = 2;
};

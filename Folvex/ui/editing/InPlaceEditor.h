#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <memory>

class QWidget;
class RZPDFDocDisplay;
class RZPDFImprint;
class TextEditSession;

// The editor a page object opens over itself in the page view, one at a time: a text box's text
// view over an editing session, a text field's line of text. It follows scrolling, zooming and
// the box growing with its text; closing it keeps what was typed. Main thread.
class InPlaceEditor : public QObject
{
    Q_OBJECT
public:
    explicit InPlaceEditor(RZPDFDocDisplay &display);
    ~InPlaceEditor() override;

    // Opens the object's editor with the caret at `pagePoint` (page space of page `index`),
    // selecting a word or paragraph for two or three clicks; objects without one are left alone.
    void open(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index, QPointF pagePoint, int clickCount);
    bool isEditing(const RZPDFImprint &imprint) const { return m_imprint.get() == &imprint; }
    QWidget *editor() const { return m_editor; }
    void close();

private:
    void openTextBox(qsizetype index, QPointF pagePoint, int clickCount);
    void openTextField();
    // Places the editor over the object as the view now shows it.
    void place();
    // Page space of the edited page to viewport pixels.
    QTransform pageToViewport() const;

    RZPDFDocDisplay &m_display;
    std::shared_ptr<RZPDFImprint> m_imprint;
    qsizetype m_page = -1;
    std::unique_ptr<TextEditSession> m_session;
    QPointer<QWidget> m_editor;
};

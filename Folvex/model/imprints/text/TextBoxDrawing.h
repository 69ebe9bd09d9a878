#pragma once

#include <QRectF>
#include <memory>
#include <optional>

class RZPDFTextImprint;

// Makes a text box's saved drawing. The text is painted into a PDF writer and the writer closed
// on the box's thread (closing embeds the fonts through font engines that thread's text layout
// shares, which no other thread may touch); the content is installed from the event loop. One
// drawing runs at a time: areas asked for meanwhile wait, and only the latest is drawn, from the
// text as it is then. Main thread, as the box.
class TextBoxDrawing : public std::enable_shared_from_this<TextBoxDrawing>
{
public:
    // A drawing not yet installed when this goes is dropped.
    explicit TextBoxDrawing(RZPDFTextImprint &box) : m_box(box) { }
    TextBoxDrawing(const TextBoxDrawing &) = delete;
    TextBoxDrawing &operator=(const TextBoxDrawing &) = delete;

    // Draws the box for `area` (imprint space) now or once the running drawing is done.
    void request(const QRectF &area);
    // Installs the drawing made and makes the waiting one here: the box's
    // content is then its text's drawing (before a save, or whatever reads the content).
    void finish();
    // Whether a drawing runs or waits.
    bool isPending() const { return m_running || m_waiting; }

private:
    struct Job;
    void start(const QRectF &area);
    // Installs the job's content when it is still the running one, then starts the waiting one.
    void complete(const std::shared_ptr<Job> &job);

    RZPDFTextImprint &m_box;
    std::shared_ptr<Job> m_running;
    std::optional<QRectF> m_waiting;
};

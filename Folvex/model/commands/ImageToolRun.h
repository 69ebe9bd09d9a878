#pragma once

#include "model/commands/ImageToolCommands.h"

#include <QString>

class RZPDFDocument;

// One image tool run over its pictures, a picture a step, so that a window can show progress
// and stop between steps. The pictures changed so far are one open undo group: finish names
// and closes it, cancel (or a run that goes unfinished) takes it back and nothing has changed,
// the document's edited state included.
// Pictures larger than the pixel budget are left alone and counted. Widget-free. Main thread.
class ImageToolRun
{
public:
    using Items = ImageToolCommands::Items;

    // `jpegQuality` below 100 stores each result as a JPEG of that quality (not 1-bit results).
    ImageToolRun(qbpdf::UndoManager &undo, Items targets, ImageToolCommands::Operation operation, QString name,
                 QPointer<ObjectSelection> selection, int jpegQuality, qint64 pixelBudget);
    ~ImageToolRun();
    ImageToolRun(const ImageToolRun &) = delete;
    ImageToolRun &operator=(const ImageToolRun &) = delete;

    qsizetype count() const { return m_targets.size(); }
    qsizetype done() const { return m_next; }
    bool atEnd() const { return m_next >= m_targets.size(); }
    // Pictures left alone for their size so far.
    qsizetype tooLarge() const { return m_tooLarge; }
    // Runs the tool on the next picture; a picture the operation cannot change stays.
    void step();
    // Ends the run as one named undo step (none when nothing changed): the pictures changed.
    Items finish();
    // Takes back every change of the run.
    void cancel();

private:
    qbpdf::UndoManager &m_undo;
    Items m_targets;
    ImageToolCommands::Operation m_operation;
    QString m_name;
    QPointer<ObjectSelection> m_selection;
    int m_jpegQuality;
    qint64 m_pixelBudget;
    qsizetype m_next = 0;
    qsizetype m_tooLarge = 0;
    Items m_changed;
    bool m_open = true;
    std::weak_ptr<RZPDFDocument> m_document;
    bool m_wasEdited = false;
};

#include "ui/editing/InPlaceEditor.h"

#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/text/RZTextView.h"

#include <QLineEdit>
#include <QScrollBar>

InPlaceEditor::InPlaceEditor(RZPDFDocDisplay &display) : QObject(&display), m_display(display)
{
    connect(display.horizontalScrollBar(), &QScrollBar::valueChanged, this, &InPlaceEditor::place);
    connect(display.verticalScrollBar(), &QScrollBar::valueChanged, this, &InPlaceEditor::place);
    connect(&display, &RZPDFDocDisplay::scaleFactorInViewChanged, this, &InPlaceEditor::place);
    connect(&display, &RZPDFDocDisplay::documentChanged, this, &InPlaceEditor::close);
}

InPlaceEditor::~InPlaceEditor()
{
    close();
}

void InPlaceEditor::open(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index, QPointF pagePoint,
                         int clickCount)
{
    close();
    if (!m_editing.open(imprint, index, pagePoint, clickCount))
        return;
    if (m_editing.editor() == InPlaceEditing::Editor::textBox)
        openTextBox();
    else
        openTextField();
    place();
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::MouseFocusReason);
}

void InPlaceEditor::openTextBox()
{
    m_editor = new RZTextView(m_editing.session(), m_display.viewport());
    // The box grows with its text.
    connect(m_editing.session(), &TextEditSession::textWasEdited, this, &InPlaceEditor::place);
}

void InPlaceEditor::openTextField()
{
    auto *line = new QLineEdit(m_display.viewport());
    line->setText(m_editing.fieldText());
    line->selectAll();
    // The value is the field's once the line is done with.
    connect(line, &QLineEdit::editingFinished, this, [this, line] {
        m_editing.setFieldText(line->text());
        m_editing.commitField();
    });
    m_editor = line;
}

QTransform InPlaceEditor::pageToViewport() const
{
    const QPointF origin = m_display.layout().viewRectForPageNo(m_editing.pageIndex()).topLeft();
    return QTransform::fromTranslate(origin.x(), origin.y()) * m_display.viewToViewport();
}

void InPlaceEditor::place()
{
    if (!m_editor || !m_editing.imprint())
        return;
    const QTransform toViewport = pageToViewport();
    const QRect area = toViewport.mapRect(m_editing.imprint()->geometry().drawnBounds()).toAlignedRect().adjusted(-2, -2, 2, 2);
    m_editor->setGeometry(area);
    if (auto *view = qobject_cast<RZTextView *>(m_editor.data()))
        view->setImprintToView(toViewport * QTransform::fromTranslate(-area.x(), -area.y()));
}

void InPlaceEditor::close()
{
    if (m_editor) {
        // A line of text hands its value over as it goes.
        if (auto *line = qobject_cast<QLineEdit *>(m_editor.data()))
            Q_EMIT line->editingFinished();
        m_editor->hide();
        m_editor->deleteLater();
    }
    m_editing.close();
}

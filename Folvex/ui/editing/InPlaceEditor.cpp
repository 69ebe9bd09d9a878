#include "ui/editing/InPlaceEditor.h"

#include "model/document/RZPDFDocument.h"
#include "model/forms/RZPDFFormField.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/imprints/text/RZPDFTextImprint.h"
#include "model/imprints/text/TextEditSession.h"
#include "model/page/RZPDFPage.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/text/RZTextView.h"

#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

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
    m_imprint = imprint;
    m_page = index;
    if (std::dynamic_pointer_cast<RZPDFTextImprint>(imprint))
        openTextBox(index, pagePoint, clickCount);
    else if (imprint->kind() == ImprintKind::textField && dynamic_cast<RZPDFFormField *>(imprint.get()))
        openTextField();
    if (!m_editor) {
        m_imprint.reset();
        return;
    }
    place();
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::MouseFocusReason);
}

void InPlaceEditor::openTextBox(qsizetype, QPointF pagePoint, int clickCount)
{
    const auto box = std::static_pointer_cast<RZPDFTextImprint>(m_imprint);
    m_session = std::make_unique<TextEditSession>(box);
    box->setEditedInPlace(true);
    m_session->click(pagePoint, std::clamp(clickCount, 1, 3));
    m_editor = new RZTextView(m_session.get(), m_display.viewport());
    // The box grows with its text.
    connect(m_session.get(), &TextEditSession::textWasEdited, this, &InPlaceEditor::place);
}

void InPlaceEditor::openTextField()
{
    auto *line = new QLineEdit(m_display.viewport());
    const auto value = dynamic_cast<RZPDFFormField &>(*m_imprint).valueOrNil();
    line->setText(value ? value->toString() : QString());
    line->selectAll();
    // The value is the field's once the line is done with.
    connect(line, &QLineEdit::editingFinished, this, [this, line] {
        const auto name = m_imprint ? m_imprint->fieldName() : std::nullopt;
        auto *field = dynamic_cast<RZPDFFormField *>(m_imprint.get());
        if (!field || !name)
            return;
        if (field->valueOrNil().value_or(QVariant()).toString() == line->text())
            return;
        field->setFieldName(*name, line->text());
        if (const auto page = m_imprint->page()) {
            page->pageChanged();
            if (const auto document = page->document())
                document->setDocumentEdited(true);
        }
    });
    m_editor = line;
}

QTransform InPlaceEditor::pageToViewport() const
{
    const QPointF origin = m_display.layout().viewRectForPageNo(m_page).topLeft();
    return QTransform::fromTranslate(origin.x(), origin.y()) * m_display.viewToViewport();
}

void InPlaceEditor::place()
{
    if (!m_editor || !m_imprint)
        return;
    const QTransform toViewport = pageToViewport();
    const QRect area = toViewport.mapRect(m_imprint->drawnBounds()).toAlignedRect().adjusted(-2, -2, 2, 2);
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
    if (m_session) {
        m_session->imprint().setEditedInPlace(false);
        m_session->commit();
    }
    m_session.reset();
    m_imprint.reset();
    m_page = -1;
}

/*
 * Lays a Qt widget over the page object being edited and passes what the user does in it to
 * m_editing, which holds the value. open() lets m_editing choose the kind of editor, one of the
 * open helpers builds the widget as a child of the viewport, and place() fits it to the object.
 * Typed characters pass through eventFilter(), finished lines through setFieldText() and
 * commitField(), and chosen rows through chooseRows(). Where a choice of rows or a finished text
 * field is refused, the widget is set back from fieldText(). close() hands over a pending line
 * before it ends the edit, so m_editing has to stay open until then.
 */
#include "ui/editing/InPlaceEditor.h"

#include "model/forms/ChoiceValues.h"
#include "model/forms/TextFieldEditing.h"
#include "model/imprints/RZPDFImprint.h"
#include "model/page/RZPDFAnnotationWidgetChoice.h"
#include "model/page/RZPDFAnnotationWidgetText.h"
#include "model/imprints/text/TextEditSession.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/text/RZTextView.h"

#include <QBPDFKit/annotations/QBPDFAnnotationWidgetChoice.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

// The form scripts are looked up through a function each time they are wanted, so that
// m_displayGoing can switch them off without touching m_editing.
InPlaceEditor::InPlaceEditor(RZPDFDocDisplay &display)
    : QObject(&display), m_display(display),
      m_editing([this]() -> FieldEvents * { return m_displayGoing ? nullptr : &m_display.formScripts(); })
{
    // Scrolling and zooming move the page beneath the widget, which is a child of the viewport and
    // would otherwise stay where it was.
    connect(display.horizontalScrollBar(), &QScrollBar::valueChanged, this, &InPlaceEditor::place);
    connect(display.verticalScrollBar(), &QScrollBar::valueChanged, this, &InPlaceEditor::place);
    connect(&display, &RZPDFDocDisplay::scaleFactorInViewChanged, this, &InPlaceEditor::place);
    connect(&display, &RZPDFDocDisplay::documentChanged, this, &InPlaceEditor::close);
}

InPlaceEditor::~InPlaceEditor()
{
    // The flag has to be set before close(), which can still commit a line's value and so ask for
    // the scripts.
    m_displayGoing = true;
    close();
}

void InPlaceEditor::open(const std::shared_ptr<RZPDFImprint> &imprint, qsizetype index, QPointF pagePoint,
                         int clickCount)
{
    // A previous editor hands its value over here, while m_editing still refers to the previous
    // object.
    close();
    if (!m_editing.open(imprint, index, pagePoint, clickCount))
        return;
    switch (m_editing.editor()) {
    case InPlaceEditing::Editor::textBox:
        openTextBox();
        break;
    case InPlaceEditing::Editor::choice:
        openChoice();
        break;
    default:
        openTextField();
        break;
    }
    // The helper chosen above has set m_editor. It is placed while still hidden, so it does not
    // flash up at the viewport's corner.
    place();
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::MouseFocusReason);
}

void InPlaceEditor::openTextBox()
{
    auto *view = new RZTextView(m_editing.session(), m_display.viewport());
    // Done with the box: the page view takes the keyboard back.
    connect(view, &RZTextView::editingEnded, this, [this] {
        close();
        m_display.setFocus(Qt::OtherFocusReason);
    });
    connect(view, &RZTextView::contextMenuAsked, this, &InPlaceEditor::contextMenuAsked);
    m_editor = view;
    // The box grows with its text.
    connect(m_editing.session(), &TextEditSession::textWasEdited, this, &InPlaceEditor::place);
}

void InPlaceEditor::openTextField()
{
    auto *line = new QLineEdit(m_display.viewport());
    // A password is typed unseen; pasted text keeps to the field's length limit too.
    const TextFieldEditing::Rules rules = TextFieldEditing::rulesOf(m_editing.imprint()->pdfImprint());
    // Zero means the field sets no limit. The limit is clamped because setMaxLength takes an int:
    // 5000000000 becomes 2147483647.
    if (rules.maxLength > 0)
        line->setMaxLength(int(std::min<quint64>(rules.maxLength, std::numeric_limits<int>::max())));
    if (rules.password)
        line->setEchoMode(QLineEdit::Password);
    line->setText(m_editing.fieldText());
    showFieldFont(*line);
    // With everything selected, the first character typed replaces the whole value: for "abc"
    // eventFilter() sees the range 0 to 3.
    line->selectAll();
    line->installEventFilter(this);
    // The value is the field's once the line is done with; a refused one gives way to the
    // stored value.
    connect(line, &QLineEdit::editingFinished, this, [this, line] {
        // This runs on Return, on loss of focus and when close() emits the signal itself. The text
        // is handed over first because commitField() takes none.
        m_editing.setFieldText(line->text());
        if (!m_editing.commitField())
            line->setText(m_editing.fieldText());
    });
    m_editor = line;
}

void InPlaceEditor::showFieldFont(QLineEdit &line)
{
    const auto field = std::dynamic_pointer_cast<RZPDFAnnotationWidgetText>(m_editing.imprint());
    if (!field)
        return;
    // The field's font and colour at the zoom; a field sized to fit follows the text as it is typed.
    const auto fit = [this, &line, field] {
        // The vertical scale may be negative where an axis is flipped, so only its size counts. A
        // size of 12 at scale 2 is 24 pixels, which at 96 dots per inch is 24 * 72 / 96 = 18
        // points. The floor of 1 keeps the size valid for QFont.
        const double pixels = field->fontSizeFor(line.text()) * std::abs(pageToViewport().m22());
        QFont font = field->font();
        font.setPointSizeF(std::max(1.0, pixels * 72.0 / line.logicalDpiY()));
        line.setFont(font);
    };
    fit();
    // The line is also the context of the connection, so the lambda, which holds a reference to
    // the line, is gone when the line is.
    connect(&line, &QLineEdit::textChanged, &line, fit);
    QPalette palette = line.palette();
    palette.setColor(QPalette::Text, field->textColor());
    line.setPalette(palette);
}

void InPlaceEditor::openChoice()
{
    const auto choice = std::dynamic_pointer_cast<QBPDFAnnotationWidgetChoice>(m_editing.imprint()->pdfImprint());
    QStringList names;
    for (qsizetype index = 0; choice && index < choice->numberOfItems(); ++index)
        names.append(choice->valueForItemAtIndex(index));
    // An empty field shows no option chosen.
    const QString value = m_editing.fieldText();
    // Row -1 leaves both the list and the drop-down without a current option.
    const int current = choice && !value.isEmpty() ? int(choice->exportIndexForValue(value)) : -1;
    // A chosen option's export value is the field's at once, unless a script refuses it; then
    // the control shows the value kept.
    const auto choose = [this, choice](int index) {
        // Rows outside the options, such as the -1 a list reports when it has no current row, are
        // dropped before they reach the field.
        if (!choice || index < 0 || index >= choice->numberOfItems() || m_editing.chooseRows({index}))
            return;
        const int kept = int(choice->exportIndexForValue(m_editing.fieldText()));
        if (auto *box = qobject_cast<QComboBox *>(m_editor.data())) {
            box->setCurrentIndex(kept);
            if (box->isEditable())
                box->setEditText(m_editing.fieldText());
        } else if (auto *list = qobject_cast<QListWidget *>(m_editor.data())) {
            list->setCurrentRow(kept);
        }
    };
    // A field that is no combo gets a list, with several rows selectable if it is multiSelect(). A
    // combo, or an object that is no choice field, gets the drop-down, which is then empty for the
    // latter.
    if (choice && choice->multiSelect() && !choice->combo()) {
        m_editor = multipleChoiceList(names, choice);
    } else if (choice && !choice->combo()) {
        auto *list = new QListWidget(m_display.viewport());
        list->addItems(names);
        // The stored row is set before the signal is connected, so showing it does not count as a
        // choice.
        list->setCurrentRow(current);
        connect(list, &QListWidget::currentRowChanged, this, choose);
        m_editor = list;
    } else {
        auto *box = new QComboBox(m_display.viewport());
        box->addItems(names);
        // Only a real choice field can make the box editable, so the handler of its line below can
        // use choice without a null test.
        box->setEditable(choice && choice->allowEdit());
        box->setCurrentIndex(current);
        // activated comes from the user's choices only, so the setCurrentIndex() in choose does
        // not lead back into it.
        connect(box, &QComboBox::activated, this, choose);
        if (box->isEditable()) {
            // Typed text that names no option is the value itself.
            box->setInsertPolicy(QComboBox::NoInsert);
            // Setting the index also sets the line's text, so a value that names no option has to
            // be written after it.
            box->setEditText(m_editing.fieldText());
            connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, choice] {
                const QString text = box->currentText();
                // Text that matches an option is stored as that option's export value, which can
                // differ from the title shown.
                const qsizetype index = choice->indexForValueOrTitle(text);
                m_editing.setFieldText(index >= 0 ? choice->exportValueForIndex(index) : text);
                m_editing.commitField();
            });
            box->lineEdit()->installEventFilter(this);
        }
        m_editor = box;
    }
    m_editor->installEventFilter(this);
}

QListWidget *InPlaceEditor::multipleChoiceList(const QStringList &names,
                                               const std::shared_ptr<QBPDFAnnotationWidgetChoice> &choice)
{
    auto *list = new QListWidget(m_display.viewport());
    list->addItems(names);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    // The field's value shows as the chosen rows.
    const auto showValue = [this, list, choice] {
        // Without the blocker, clearing and reselecting would emit itemSelectionChanged and write
        // a half-built selection back as the field's value.
        const QSignalBlocker quiet(list);
        list->clearSelection();
        for (const QString &value : ChoiceValues::split(m_editing.fieldText(), true))
            if (QListWidgetItem *item = list->item(int(choice->exportIndexForValue(value))))
                item->setSelected(true);
    };
    showValue();
    // The chosen rows' export values are the field's at once, joined in row order; a refused
    // choice gives way to the value kept.
    connect(list, &QListWidget::itemSelectionChanged, this, [this, list, showValue] {
        QList<qsizetype> rows;
        for (const QModelIndex &index : list->selectionModel()->selectedRows())
            rows.append(index.row());
        if (!m_editing.chooseRows(rows))
            showValue();
    });
    return list;
}

bool InPlaceEditor::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only key presses in the editor itself or in a direct child of it, such as a combo box's
    // line, are looked at.
    if (!m_editor || !widget || (widget != m_editor && widget->parent() != m_editor) || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Qt reports Shift-Tab as Key_Backtab. Returning true keeps Qt from moving the focus on its
    // own as well.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        Q_EMIT tabPressed(key->key() == Qt::Key_Backtab);
        return true;
    }
    // A text field's line, or an editable combo box's.
    auto *line = qobject_cast<QLineEdit *>(watched);
    if (!line || (line != m_editor && line->parent() != m_editor))
        return QObject::eventFilter(watched, event);
    const QString text = key->text();
    // Arrows, Backspace, Return and shortcuts carry no printable text or a modifier and stay with
    // QLineEdit.
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return QObject::eventFilter(watched, event);
    // The range is half open: with "23" selected in "12345" it is 1 to 3, and typing 9 gives
    // "1945" if nothing rewrites it. Without a selection it is empty, at the cursor.
    const qsizetype start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    const qsizetype end = line->hasSelectedText() ? line->selectionEnd() : start;
    // Deleting and pasting are done by QLineEdit itself, so m_editing has to catch up with the
    // line before the character is applied.
    m_editing.setFieldText(line->text());
    if (const auto caret = m_editing.replaceFieldText(start, end, text)) {
        // The result may differ from what was typed. setText() moves the cursor to the end, so the
        // caret is set after it.
        line->setText(m_editing.fieldText());
        line->setCursorPosition(int(*caret));
    } else {
        QApplication::beep();
    }
    // The key is used up whether it was taken or refused; passed on, QLineEdit would insert it by
    // itself.
    return true;
}

QTransform InPlaceEditor::pageToViewport() const
{
    const QPointF origin = m_display.layout().viewRectForPageNo(m_editing.pageIndex()).topLeft();
    // The left transform applies first: with the page's corner at (0, 800), the point (10, 20)
    // becomes (10, 820) in the view, and then goes on to the viewport.
    return QTransform::fromTranslate(origin.x(), origin.y()) * m_display.viewToViewport();
}

void InPlaceEditor::place()
{
    if (!m_editor || !m_editing.imprint())
        return;
    const QTransform toViewport = pageToViewport();
    // The bounds are rounded outwards to whole pixels and widened by 2 on each side.
    QRect area = toViewport.mapRect(m_editing.imprint()->geometry().drawnBounds()).toAlignedRect().adjusted(-2, -2, 2, 2);
    // A drop-down keeps its natural height at any zoom, centred on the field.
    if (auto *box = qobject_cast<QComboBox *>(m_editor.data())) {
        const int height = box->sizeHint().height();
        area = QRect(area.left(), area.center().y() - height / 2, area.width(), height);
    }
    m_editor->setGeometry(area);
    // The text view draws in its own coordinates, so the widget's corner is taken off: viewport
    // point (110, 60) in a widget at (100, 50) is its (10, 10).
    if (auto *view = qobject_cast<RZTextView *>(m_editor.data()))
        view->setImprintToView(toViewport * QTransform::fromTranslate(-area.x(), -area.y()));
}

void InPlaceEditor::close()
{
    // The deletion is deferred because close() can be called from a signal of this very widget, as
    // when a text view reports editingEnded.
    if (m_editor) {
        // A line of text hands its value over as it goes.
        if (auto *line = qobject_cast<QLineEdit *>(m_editor.data()))
            Q_EMIT line->editingFinished();
        m_editor->hide();
        m_editor->deleteLater();
    }
    // This comes last, since the line's handler above still needs the open field.
    m_editing.close();
}

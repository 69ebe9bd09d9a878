/*
 * Builds the page text commands as actions on the page view and runs them on the context's current
 * document. An action calls its handler and then the m_changed callback, whether or not the
 * handler changed anything. Redaction and correction start from selectedTargets(), which turns
 * either kind of selection into targets, while markup hands the selection itself on. Enabled
 * states are worked out as a menu opens and dropped as it closes, so handlers must cope with a
 * missing document or selection.
 */
#include "ui/editing/TextEditActions.h"

#include "model/commands/LinksFromText.h"
#include "model/commands/TextCorrection.h"
#include "model/document/RZPDFDocument.h"
#include "model/page/RZPDFPage.h"
#include "model/view/editing/MouseDispatch.h"
#include "model/view/editing/ObjectNavigation.h"
#include "model/view/editing/PageViewContext.h"
#include "model/view/editing/MarkupChoice.h"
#include "model/view/editing/TextMarkup.h"
#include "services/settings/QBPreferencesManager.h"
#include "ui/ocr/OcrCorrectionPopup.h"
#include "ui/pageview/RZPDFDocDisplay.h"
#include "ui/window/HighlightMenu.h"
#include "ui/window/CommandItems.h"

#include <QBPDFKit/graphics/QBPDFColor.h>
#include <QBPDFKit/page/QBPDFPage.h>

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

TextEditActions::TextEditActions(RZPDFDocDisplay &display, PageViewContext &context, MouseDispatch &dispatch,
                                 std::function<void()> changed)
    : QObject(&display), m_display(display), m_context(context), m_dispatch(dispatch), m_changed(std::move(changed))
{
    m_selectionActions.append(add(TextCorrection::actionName(TextCorrection::Kind::lines), {}, [this] { correctText(); }));
    // Kept out of m_selectionActions because a text selection alone is not enough to enable it;
    // validate() treats it by itself.
    m_correctRecognized = add(tr("Correct Recognized Text\u2026"), {}, [this] { correctRecognizedText(); });
    m_selectionActions.append(add(tr("Redact Block"), QKeySequence(u"Ctrl+Shift+B"_s), [this] {
        redact(Redaction::Mode::block);
    }));
    m_selectionActions.append(add(tr("Redact Erase"), QKeySequence(u"Ctrl+Shift+R"_s), [this] {
        redact(Redaction::Mode::erase);
    }));
    // The indices rest on the order of the appends above: 0 correct, 1 block, 2 erase. An action
    // put into m_selectionActions before these would shift the names.
    CommandItems::name({{m_selectionActions[0], "correctText:"}, {m_selectionActions[1], "redactBlock:"},
                 {m_selectionActions[2], "redactErase:"}});
    // A null entry stands for a separator when addToMenu() walks the list, so other loops over
    // m_items have to skip nulls.
    m_items.append(nullptr);
    for (const auto kind : {TextMarkup::Kind::highlight, TextMarkup::Kind::underline, TextMarkup::Kind::strikeOut,
                            TextMarkup::Kind::squiggly})
        m_selectionActions.append(add(TextMarkup::actionName(kind), {}, [this, kind] { mark(int(kind)); }));
    m_selectionActions.append(add(tr("Remove Markup"), {}, [this] { removeMarkup(); }));
    // Also the highlight menus' last item, found by this name.
    m_selectionActions.last()->setObjectName(u"removeHighlightColor:"_s);
    m_items.append(nullptr);
    m_links = add(LinksFromText::actionName(), {}, [this] { createLinks(); });
}

// Makes an action owned by this object and records it in menu order. An empty key means no
// shortcut.
QAction *TextEditActions::add(const QString &title, const QKeySequence &key, std::function<void()> command)
{
    auto *action = new QAction(title, this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    // The callback is called without a test, so the constructor must be given a real function:
    // calling an empty std::function throws.
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] {
        command();
        m_changed();
    });
    // Being on the view as well as in a menu keeps the shortcut working in the whole window.
    m_display.addAction(action);
    m_items.append(action);
    return action;
}

void TextEditActions::validate()
{
    const bool hasText = m_dispatch.textSelection().hasTextSelection();
    for (QAction *action : std::as_const(m_selectionActions))
        action->setEnabled(hasText);
    m_links->setEnabled(m_context.document() != nullptr);
    // The short circuit spares reading the page's text again when nothing is selected.
    m_correctRecognized->setEnabled(hasText && recognizedSelection());
}

// A stream selection wins over a rectangle. Rectangle targets carry the empty character range {0,
// 0}, which is how recognizedSelection() can turn them down; no document, no page or an empty
// rectangle gives an empty list.
QList<Redaction::Target> TextEditActions::selectedTargets() const
{
    const auto document = m_context.document();
    const TextSelection &selection = m_dispatch.textSelection();
    if (!document)
        return {};
    if (selection.hasStreamSelection()) {
        const TextSelection::Stream s = selection.normalized();
        return Redaction::targetsForCharacters(*document, s.startPage, s.startChar, s.endPage, s.endChar);
    }
    const TextSelection::Rectangle &rectangle = selection.rectangle();
    const auto page = document->pageAtIndex(rectangle.page);
    if (!page || rectangle.rect.isEmpty())
        return {};
    // The selection is in page space; the engine measures from the page's own origin.
    return {{rectangle.page, rectangle.rect.normalized().translated(page->croppedMediaBox().topLeft()), {0, 0}}};
}

void TextEditActions::redact(Redaction::Mode mode)
{
    const QList<Redaction::Target> targets = selectedTargets();
    if (targets.isEmpty())
        return;
    // The callback drops the cached zoomed picture of a page the redaction names, so that the
    // repaint at the end does not show the old content.
    Redaction redaction(m_context.document(), [this](RZPDFPage &page) { m_display.removeZoomedCacheFor(page); });
    const auto outcome = redaction.redact(targets, mode);
    // The outcome is either a message, which ends the command with the selection kept, or a
    // result.
    if (const auto *message = std::get_if<QString>(&outcome)) {
        m_context.showMessage(*message);
        return;
    }
    // A partial result is reported but still counts as done: the selection is cleared and the view
    // repainted as after a full one.
    if (const auto left = Redaction::notRemovedMessage(targets, std::get<Redaction::Result>(outcome)))
        m_context.showMessage(*left);
    m_dispatch.textSelection().selectNoneText();
    m_display.update();
}

void TextEditActions::correctText()
{
    // The lines of the selection's first page become the text box; a rectangle selects no lines.
    const QList<Redaction::Target> targets = selectedTargets();
    if (targets.isEmpty() || targets.first().rect)
        return;
    const Redaction::Target &target = targets.first();
    TextCorrection correction(m_context.document(), [this](RZPDFPage &page) { m_display.removeZoomedCacheFor(page); });
    if (const auto refusal = correction.correctLines(target.page, target.chars)) {
        m_context.showMessage(*refusal);
        return;
    }
    // The selection was made on the old text, so it goes before the navigation moves to the
    // corrected lines. Their range and box are read from the correction object, which has to live
    // until then.
    m_dispatch.textSelection().selectNoneText();
    ObjectNavigation(m_dispatch).goToText(target.page, correction.correctedRange(), correction.correctedBox(), true);
    m_display.update();
}

// Answers only for a stream selection, and only with its first page, even when the selection runs
// over several. Both validate() and correctRecognizedText() rely on it, so the enabled state and
// the command follow the same test.
std::optional<Redaction::Target> TextEditActions::recognizedSelection() const
{
    const TextSelection &selection = m_dispatch.textSelection();
    const auto document = m_context.document();
    if (!document || !selection.hasStreamSelection())
        return std::nullopt;
    const auto page = document->pageAtIndex(selection.normalized().startPage);
    const auto engine = page ? page->pdfPage() : nullptr;
    if (!engine)
        return std::nullopt;
    // The page's text as it is now: a layer added since it was last read is in it.
    engine->prepareForSelection();
    // Asked for only after prepareForSelection(), so that the range and the test for recognised
    // text refer to the same, current text.
    const QList<Redaction::Target> targets = selectedTargets();
    if (targets.isEmpty() || targets.first().chars.length == 0 || !engine->isOCRTextInRange(targets.first().chars))
        return std::nullopt;
    return targets.first();
}

void TextEditActions::correctRecognizedText()
{
    const auto target = recognizedSelection();
    if (!target)
        return;
    // Not null here: recognizedSelection() answers a target only when there is a document.
    const auto document = m_context.document();
    if (!document->permissions().canModify()) {
        m_context.showMessage(tr("This document does not allow changing its content."));
        return;
    }
    const TextSelection &selection = m_dispatch.textSelection();
    // The target's range indexes the page string: location 5 and length 3 take characters 5, 6 and
    // 7.
    const QString text = selection.pageString(int(target->page)).mid(target->chars.location, target->chars.length);
    const QRectF inPage = selection.boundsForCharRange(target->chars, int(target->page));
    const QPointF origin = m_display.layout().viewRectForPageNo(target->page).topLeft();
    // Page space to view space to viewport pixels, then outwards to whole pixels: a span from 10.4
    // to 20.2 becomes 10 to 21.
    const QRect inViewport = (QTransform::fromTranslate(origin.x(), origin.y()) * m_display.viewToViewport())
                                 .mapRect(inPage)
                                 .toAlignedRect();
    auto *popup = new OcrCorrectionPopup(text, &m_display);
    // The popup answers after this method has returned, so the target is captured by value and the
    // document is asked for again. The range is the one found when the popup opened.
    connect(popup, &OcrCorrectionPopup::applied, this, [this, target = *target](const QString &corrected) {
        TextCorrection correction(m_context.document(), [this](RZPDFPage &page) { m_display.removeZoomedCacheFor(page); });
        // A refusal is shown, but the selection is cleared and the view repainted either way.
        if (const auto refusal = correction.correct(target.page, target.chars, corrected, TextCorrection::Kind::ocrText))
            m_context.showMessage(*refusal);
        m_dispatch.textSelection().selectNoneText();
        m_display.update();
    });
    popup->showBelow(QRect(m_display.viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()));
}

// Null has two meanings: without a document it is silent, without permission the message has
// already been shown. Callers just do nothing on null.
std::shared_ptr<RZPDFDocument> TextEditActions::annotatableDocument() const
{
    const auto document = m_context.document();
    if (document && !document->permissions().canModifyAnnotations()) {
        m_context.showMessage(tr("This document does not allow changing its annotations."));
        return nullptr;
    }
    return document;
}

// The kind comes as an int and is cast back here; it must be a TextMarkup::Kind value. The final
// kind and colour come from MarkupChoice, which is given the stored preferences and the custom
// colours.
void TextEditActions::mark(int kind)
{
    if (const auto document = annotatableDocument()) {
        QBPreferencesManager &preferences = QBPreferencesManager::sharedManager();
        const MarkupChoice choice = MarkupChoice::forKind(TextMarkup::Kind(kind), preferences.userDefaults(),
                                                          HighlightMenu::customColors(preferences));
        TextMarkup::markSelection(document->undoManager(), m_dispatch.textSelection(), *document, choice.kind,
                                  choice.color);
    }
    m_display.update();
}

void TextEditActions::removeMarkup()
{
    if (const auto document = annotatableDocument())
        TextMarkup::removeMarkupUnderSelection(document->undoManager(), m_dispatch.textSelection(), *document);
    m_display.update();
}

void TextEditActions::createLinks()
{
    const auto document = m_context.document();
    QString refusal;
    // The refusal text is shown only when createLinks() answers false; without a document nothing
    // is said.
    if (document && !LinksFromText::createLinks(*document, &refusal))
        m_context.showMessage(refusal);
    m_display.update();
}

void TextEditActions::addToMenu(QMenu *menu, TextEditActions *actions)
{
    // Without actions there is nothing to trigger, so plain disabled titles stand in, and no
    // handlers are connected to the menu.
    if (!actions) {
        for (const QString &title : {tr("Redact Block"), tr("Redact Erase"), LinksFromText::actionName()})
            menu->addAction(title)->setEnabled(false);
        return;
    }
    for (QAction *item : std::as_const(actions->m_items)) {
        if (item)
            menu->addAction(item);
        else
            menu->addSeparator();
    }
    // With the actions object as receiver, the connections end when it is destroyed, even if the
    // menu lives on.
    connect(menu, &QMenu::aboutToShow, actions, &TextEditActions::validate);
    // Closed, every command stays on, so that its key reaches the view, which checks itself.
    connect(menu, &QMenu::aboutToHide, actions, [actions] {
        for (QAction *item : std::as_const(actions->m_items))
            if (item)
                item->setEnabled(true);
    });
}

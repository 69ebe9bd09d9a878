/*
 * Decides during a save whether an instruction page goes in front of the document, inserts it, and
 * later points the catalog past it. insertWhenAsked() has to run first: it records in m_asked that
 * a marked page leads the document, and addOpenAction() does nothing without that. The mark in the
 * page dictionary is how a later save recognises the page and does not add a second one. When the
 * resource cannot be used, the page list stays as it was.
 */
#include "writer/SubmitInstructionPage.h"
#include "document/QBPDFDocumentDetail.h"

#include "resources/QBPDFBundle.h"
#include "writer/QBPDFEdition.h"
#include "writer/SubmitButtons.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/objects/QBPDFObjectArray.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectInteger.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>
#include <QBPDFKit/objects/QBPDFObjectNull.h>
#include <QBPDFKit/objects/QBPDFObjectReference.h>
#include <QBPDFKit/page/QBPDFPage.h>
#include "support/Log.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace qbpdf {

namespace {

std::optional<QString> &resourcePathOverride()
{
    static std::optional<QString> path;
    return path;
}

QString instructionPagePath()
{
    // An override holding an empty string still counts as set; insertPage() then takes its
    // missing-resource path.
    if (resourcePathOverride())
        return *resourcePathOverride();
    return resourcePath(currentEditionNames().instructionPageResource, u"pdf"_s);
}

qint64 pageFlags(const std::shared_ptr<QBPDFObjectDictionary> &page)
{
    return page ? page->integerFor(u"FolvexFlags"_s).value_or(0) : 0;
}

}

SubmitInstructionPage::SubmitInstructionPage(std::shared_ptr<QBPDFDocument> document, SubmitButtons &buttons)
    : m_document(std::move(document)), m_buttons(buttons)
{
}

void SubmitInstructionPage::setResourcePathForTesting(const std::optional<QString> &path)
{
    resourcePathOverride() = path;
}

bool SubmitInstructionPage::firstPageIsInstructionPage() const
{
    const auto pages = m_document->pages();
    return !pages.isEmpty() && (pageFlags(pages.first()->pageDictionary()) & kInstructionPageFlag);
}

void SubmitInstructionPage::insertWhenAsked()
{
    if (!m_buttons.wantsInstructionPage())
        return;
    // Tested before the mark below, which insertPage() sets too: on the next save a page still in
    // front would otherwise pass for one the user removed.
    if (firstPageIsInstructionPage()) {
        m_asked = true;
        return;
    }
    if (m_document->hadFormSubmitInstructionsOnOpen()) {
        // The user removed the page: it is not put back, and the buttons stop asking for it.
        m_buttons.stopAskingForInstructionPage();
        return;
    }
    m_asked = insertPage();
}

bool SubmitInstructionPage::insertPage()
{
    const QString path = instructionPagePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        logLine(u"Form-submit instruction page %1 is missing; saving without it"_s.arg(path));
        return false;
    }
    const auto source = QBPDFDocument::initWithData(file.readAll());
    const auto page = source && !source->pages().isEmpty() ? source->pages().first() : nullptr;
    const auto dictionary = page ? page->pageDictionary() : nullptr;
    if (!dictionary) {
        logLine(u"Form-submit instruction page %1 is unreadable; saving without it"_s.arg(path));
        return false;
    }
    // Other bits are kept: flags of 4 become 5, and a page without the entry gets 1.
    dictionary->setObject(u"FolvexFlags"_s, QBPDFMakeInteger(pageFlags(dictionary) | kInstructionPageFlag));
    // Saving is no edit of the page list: nothing to undo.
    m_document->setPages(QList<std::shared_ptr<QBPDFPage>>{page} + m_document->pages());
    m_document->addObjectsForPages({page});
    // A user who removes it after this save removes it for good, as from a file opened with it.
    qbpdf::documentDetail(*m_document).setHadFormSubmitInstructionsOnOpen(true);
    return true;
}

void SubmitInstructionPage::addOpenAction(QBPDFObjectDictionary &catalog) const
{
    // The first page is checked again because the page list may have changed since m_asked was
    // set. With fewer than two pages there is none to open on.
    const auto pages = m_document->pages();
    if (!m_asked || pages.size() < 2 || !firstPageIsInstructionPage())
        return;
    // Index 1 is the page behind the instruction page; the nulls leave position and zoom as the
    // viewer has them.
    const QBPDFArrayList destination = {QBPDFMakeReference(pages.at(1)->pageDictionary()), QBPDFMakeName(u"XYZ"_s),
                                        QBPDFMakeNull(), QBPDFMakeNull(), QBPDFMakeNull()};
    catalog.setObject(u"OpenAction"_s, QBPDFMakeDictionary({{u"S"_s, QBPDFMakeName(u"GoTo"_s)},
                                                            {u"D"_s, QBPDFMakeArray(destination)}}));
}

}

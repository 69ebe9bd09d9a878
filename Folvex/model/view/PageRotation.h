#pragma once

#include <QtGlobal>

class RZPDFDocument;

// Quarter turns of the page shown first (the page view's Rotate Left and Rotate Right), each one
// step of the document's undo history whose undo turns the page back. Main thread.
class PageRotation
{
public:
    static constexpr qint64 left = 90;
    static constexpr qint64 right = -90;

    // Turns page `index` counter-clockwise by `degrees` with its objects and marks the document
    // changed. False, and nothing turned, when the document's permissions forbid changing its
    // pages or there is no such page.
    static bool rotatePage(RZPDFDocument &document, qint64 index, qint64 degrees);
};

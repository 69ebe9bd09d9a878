#pragma once

#include <QtGlobal>

class MouseDispatch;
class RZPDFDocument;

// What the window's command rules read of the page view that validates, taken once per menu
// shown or per burst of toolbar changes: the view's selection and tool, its layout, navigation
// and zoom, the document's state. Plain value; widget-free.
struct CommandSnapshot
{
    // The second view of a split window.
    bool child = false;
    // There is a page being edited.
    bool page = false;
    qsizetype pageCount = 0;
    // The document allows changes to its content and pages.
    bool modifiable = false;
    bool canAssemble = false;

    // Selection and tool.
    bool objects = false;
    bool text = false;
    bool plainText = false;
    bool rect = false;
    bool hasSelection = false;
    bool selectionContainsWidget = false;
    bool selectionBeyondForms = false;
    bool singleImage = false;
    bool singleImageOrContainsImages = false;
    bool singleText = false;
    bool singleStamp = false;
    bool firstIsAnnotationWithPopup = false;
    bool firstSupportsPopups = false;
    bool fileAttachments = false;
    bool hasWraps = false;
    bool selectedWrap = false;
    bool editingPageHasImprints = false;
    bool lockedItems = false;
    qsizetype combinedSelectedPages = 0;
    int paletteState = 0;
    bool textToolActive = false;
    bool pasteboardOffers = false;
    // A text field has the keyboard: cut, copy, paste, delete and select all are its own.
    bool typing = false;

    // Document.
    bool validSignatures = false;
    bool hasFileURL = false;
    bool ownerPasswordAsked = false;
    bool watermarkInSelectedPages = false;
    bool headerInSelectedPages = false;
    bool footerInSelectedPages = false;
    bool headerInDocument = false;
    bool footerInDocument = false;

    // Navigation, zoom and layout.
    bool canNavigateBack = false;
    bool canNavigateForward = false;
    bool pageUpOK = false;
    bool pageDownOK = false;
    bool zoomInOK = false;
    bool zoomOutOK = false;
    int zoomToFit = 0;
    // 0 single pages, 1 facing pages.
    int layout = 0;
    bool continuous = false;
    bool pagesRightToLeft = false;
    bool facingPageOne = false;
    bool showPageNumbers = false;
    bool viewGrid = false;
    bool snapToGrid = false;
    bool snapToGuides = false;
    bool showsOCRLayer = false;

    // Documents of more pages than this are not searched for artifacts while validating.
    static constexpr qsizetype kArtifactSearchPages = 15;

    // The fields the page view's editing state answers: its document, editing page, selection
    // and tool; the rest stay as they are (the selection's style: ObjectEditCommands).
    void takeEditing(const MouseDispatch &dispatch);

private:
    // Watermark, header and footer of the editing page, headers and footers of the document.
    void takeArtifacts(const RZPDFDocument &document, qsizetype editing);
};

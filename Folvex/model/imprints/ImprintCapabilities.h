#pragma once

// What a page object allows and how it is drawn, as data: each class fills in what differs from
// a plain picture when it is made, and the page view, the renderer and the object's own geometry
// read it.
struct ImprintCapabilities
{
    // How a drawing goes onto the page.
    static constexpr int kCover = 2;
    static constexpr int kMultiply = 14;
    static constexpr int kDarken = 17;

    // The handles resize the object; with proportional resizing a drag keeps its aspect.
    bool canResize = true;
    bool shouldResizeProportionally = false;
    // The alignment guides take the object into account.
    bool isUsedWithGuides = true;
    bool hasName = false;
    // The object may be drawn off the main thread.
    bool canDrawInBackground = true;
    bool prefersNotToBeCached = false;
    // The page may keep a bitmap of the object for the screen.
    bool canBeCachedForScreen = true;
    // A plain picture or PDF object: it keeps no rotation in its points and is placed on whole
    // points.
    bool isPlainImageObject = true;
    int compositionOperation = kCover;
    // The lock is the engine annotation's Locked flag, kept with the file.
    bool lockIsAnnotationFlag = false;

    bool operator==(const ImprintCapabilities &) const = default;
};

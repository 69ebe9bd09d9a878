#pragma once

class DocumentOpener;
class DocumentWindow;

// File ▸ Save Optimized: the window's Save Optimized sheet (kept once made), whose Save
// optimises a duplicate of the window's document with the sheet's settings under a progress
// sheet whose Cancel stops it, then opens the duplicate untitled and changed in a window of its
// own with a report of the bytes saved, or says that the result was not smaller. The window's
// document never changes. Main thread.
namespace SaveOptimizedCommand {

void run(DocumentWindow &window, DocumentOpener &opener);

} // namespace SaveOptimizedCommand

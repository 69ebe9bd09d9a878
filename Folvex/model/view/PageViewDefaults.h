#pragma once

class UserDefaults;

// The page view's switches as a new view starts them, from the user's preferences: one place for
// the window and for folvexdoc, which shows what the window would.
class PageViewDefaults
{
public:
    // Page numbers under the pages: on unless "showPageNumbers" holds text other than "true".
    static bool showPageNumbers(const UserDefaults &defaults);
    // Snapping to alignment guides: as "Snap to Guides" says, on when it is not set.
    static bool snapToGuides(const UserDefaults &defaults);
};

#pragma once

#include <QIcon>
#include <QString>

// The pictures of the window's tools and commands. Each has an image name of its own (the name
// Folvex's drawing is kept under, "toolbarCropTemplate") and, where the freedesktop naming has
// one, a name in the desktop's icon theme, which wins when the theme has it. Each icon is made
// once and QIcon draws each size once and keeps it. Main thread.
class CommandIcons
{
public:
    // The icon of an image name; Folvex's drawing when the theme has none (or the name has no
    // theme name). An unknown name gives an empty icon.
    static QIcon icon(const QString &imageName);
    // A tool of the editing bar by its tag; the annotate (2) and draw (3) segments by their
    // tool states through `segment`.
    static QIcon forTool(int tag);
    static QIcon forSegment(int toolState);
    // A window command by its name ("cropImage:"); an empty icon for a command with no picture.
    static QIcon forCommand(const QString &command);
    // Every image name with a drawing of Folvex's own.
    static QStringList imageNames();
};

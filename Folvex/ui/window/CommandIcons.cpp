/*
 * Turns command names, tool tags and image names into icons. forCommand and forTool look up a
 * Picture in a fixed table and hand it to make, which prefers the desktop theme's icon and falls
 * back to the built-in drawing. All built-in drawings come through icon, which maps the name to an
 * SVG in the application's resources and caches the result. A key that is in neither table gives
 * an empty icon.
 */
#include "ui/window/CommandIcons.h"

#include "model/view/tools/ToolRegistry.h"

#include <QDir>
#include <QFile>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

struct Picture
{
    // Set in each entry of both tables, so make converts it without a null check; only theme may
    // be null.
    const char *image;
    // The freedesktop icon name; none when the naming has no fitting one.
    const char *theme;
};

const QHash<QString, Picture> &commandPictures()
{
    // The keys include the trailing colon and must match exactly: "cropImage:" is found,
    // "cropImage" is not. The table is built on the first call and then shared.
    static const QHash<QString, Picture> pictures{
        {u"correctText:"_s, {"toolbarCorrectTextTemplate", nullptr}},
        {u"redactBlock:"_s, {"toolbarRedactBlockTemplate", nullptr}},
        {u"redactErase:"_s, {"toolbarRedactEraseTemplate", nullptr}},
        {u"goBack:"_s, {"toolbarBackTemplate", "go-previous"}},
        {u"goForward:"_s, {"toolbarForwardTemplate", "go-next"}},
        {u"pageUp:"_s, {"toolbarPageUpTemplate", "go-up"}},
        {u"pageDown:"_s, {"toolbarPageDownTemplate", "go-down"}},
        {u"toggleInspector:"_s, {"toolbarInfoTemplate", "dialog-information"}},
        {u"insertImage:"_s, {"toolbarInsertImageTemplate", "insert-image"}},
        {u"cropImage:"_s, {"toolbarCropTemplate", nullptr}},
        {u"adjustImage:"_s, {"toolbarAdjustTemplate", nullptr}},
        {u"doLibrary:"_s, {"toolbarLibraryTemplate", nullptr}},
        {u"printDocument:"_s, {"toolbarPrintTemplate", "document-print"}},
        {u"rotateLeft:"_s, {"toolbarRotateLeftTemplate", "object-rotate-left"}},
        {u"rotateRight:"_s, {"toolbarRotateRightTemplate", "object-rotate-right"}},
        {u"zoomOut:"_s, {"toolbarZoomOutTemplate", "zoom-out"}},
        {u"zoomIn:"_s, {"toolbarZoomInTemplate", "zoom-in"}},
        {u"share:"_s, {"toolbarShareTemplate", "document-send"}},
        {u"addBookmark:"_s, {"toolbarAddBookmarkTemplate", "bookmark-new"}},
        {u"highlightSelection:"_s, {"toolbarHighlightTemplate", nullptr}},
        {u"makeTransparent:"_s, {"makeTransparentTemplate", nullptr}},
        {u"resampleImage:"_s, {"resampleImageTemplate", nullptr}},
        {u"deskewAndAdjustImage:"_s, {"deskewImageTemplate", nullptr}},
        {u"expandImage:"_s, {"expandImageTemplate", nullptr}},
        {u"openAttachment:"_s, {"openAttachmentTemplate", "document-open"}},
        {u"saveAttachmentAs:"_s, {"saveAttachmentTemplate", "document-save-as"}},
        {u"previewAttachments:"_s, {"previewAttachmentTemplate", nullptr}},
        {u"cropPageToSelection:"_s, {"cropPageTemplate", nullptr}},
        {u"cropDocumentToSelection:"_s, {"cropDocumentTemplate", nullptr}},
        {u"moreCommands:"_s, {"ActionMenuIcon16Template", nullptr}},
    };
    return pictures;
}

const QHash<int, Picture> &toolPictures()
{
    // Keyed by the tool's tag as ToolRegistry defines it. A tag listed twice would keep only the
    // later entry.
    static const QHash<int, Picture> pictures{
        {ToolRegistry::edit, {"toolEditTemplate", nullptr}},
        {ToolRegistry::selectText, {"toolSelectTextTemplate", nullptr}},
        {ToolRegistry::selectRect, {"toolSelectRectTemplate", nullptr}},
        {ToolRegistry::highlighter, {"toolHighlightTextTemplate", nullptr}},
        {ToolRegistry::textImprint, {"toolTextTemplate", "insert-text"}},
        {ToolRegistry::scribble, {"toolScribbleTemplate", nullptr}},
        {ToolRegistry::note, {"toolNoteTemplate", nullptr}},
        {ToolRegistry::freeText, {"toolCommentTemplate", nullptr}},
        {ToolRegistry::cloud, {"toolCloudTemplate", nullptr}},
        {ToolRegistry::urlLink, {"toolLinkTemplate", "insert-link"}},
        {ToolRegistry::fileAttachment, {"toolAttachFileTemplate", nullptr}},
        {ToolRegistry::sound, {"toolSoundTemplate", "audio-input-microphone"}},
        {ToolRegistry::polygon, {"toolPolygonTemplate", nullptr}},
        {ToolRegistry::rectangleShape, {"toolRectangleTemplate", nullptr}},
        {ToolRegistry::circleShape, {"toolOvalTemplate", nullptr}},
        {ToolRegistry::line, {"toolLineTemplate", nullptr}},
        {ToolRegistry::roundedRectangleShape, {"toolRoundedRectangleTemplate", nullptr}},
        {ToolRegistry::callout, {"toolCalloutTemplate", nullptr}},
    };
    return pictures;
}

QString resourcePath(const QString &imageName)
{
    // The one place that turns an image name into a path; imageNames lists the same folder, so the
    // two must change together.
    return u":/folvex/icons/"_s + imageName + u".svg"_s;
}

QIcon make(const Picture &picture)
{
    // For "goBack:" this asks the theme for go-previous and passes the drawing toolbarBackTemplate
    // as the fallback. "cropImage:" has no theme name and goes straight to its drawing. The
    // fallback is an argument, so the drawing is looked up and cached even when the theme's icon
    // wins.
    const QString image = QString::fromLatin1(picture.image);
    return picture.theme ? QIcon::fromTheme(QString::fromLatin1(picture.theme), CommandIcons::icon(image))
                         : CommandIcons::icon(image);
}

} // namespace

QIcon CommandIcons::icon(const QString &imageName)
{
    // Made once per name: the SVG is read once, and its pixmaps are kept per size by QIcon.
    static QHash<QString, QIcon> made;
    // Only built-in drawings are cached here; the theme lookup in make is done again on each call.
    const auto found = made.constFind(imageName);
    if (found != made.cend())
        return *found;
    const QString path = resourcePath(imageName);
    // The check gives a missing file a null icon, which callers can test with isNull. That empty
    // result is cached as well, so an unknown name is looked for only once.
    const QIcon icon = QFile::exists(path) ? QIcon(path) : QIcon();
    made.insert(imageName, icon);
    return icon;
}

QIcon CommandIcons::forTool(int tag)
{
    const auto found = toolPictures().constFind(tag);
    // A tool without an entry gets an empty icon instead of an error, so a new tool needs a line
    // in toolPictures to have a picture.
    return found == toolPictures().cend() ? QIcon() : make(*found);
}

QIcon CommandIcons::forSegment(int toolState)
{
    // Only state 3 gives the draw picture; every other value, not just 2, gives the annotate one.
    return icon(toolState == 3 ? u"toolDrawTemplate"_s : u"toolAnnotateTemplate"_s);
}

QIcon CommandIcons::forCommand(const QString &command)
{
    const auto found = commandPictures().constFind(command);
    return found == commandPictures().cend() ? QIcon() : make(*found);
}

QStringList CommandIcons::imageNames()
{
    QStringList names;
    // Read from the resource folder and not from the tables, so a drawing that neither table
    // mentions is listed too. Only the last suffix is removed: "toolLineTemplate.svg" becomes
    // "toolLineTemplate", a name that icon accepts.
    for (const QFileInfo &file : QDir(u":/folvex/icons"_s).entryInfoList({u"*.svg"_s}))
        names.append(file.completeBaseName());
    return names;
}

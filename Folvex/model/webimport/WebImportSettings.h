#pragma once

#include "model/webimport/WebImportCrawl.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <optional>

class UserDefaults;

// What the web import panel edits, and where it is kept: the defaults keys "HTMLImport…"
// (the page limit is read, never written), the margins shown in the user's unit and kept in
// points, and the address taken from what was typed. Widget-free.
class WebImportSettings
{
public:
    enum Unit { points = 0, inches = 1, millimetres = 2 };
    enum Margin { top = 0, left = 1, bottom = 2, right = 3 };

    // The defaults the panel falls back on: depth 2, same folder, 200 pages.
    static void registerDefaults(UserDefaults &defaults);
    // The stored settings, margins in `measure`.
    static WebImportSettings read(const UserDefaults &defaults, qint64 measure);
    void save(UserDefaults &defaults) const;

    // A value from one unit to another.
    static double convert(double value, qint64 from, qint64 to);
    // A value in `measure` in points.
    static double toPoints(double value, qint64 measure);
    // "pts", "in" or "mm".
    static QString unitsText(qint64 measure);
    // The last address in the text (a web address, a file address or a path), or none.
    static std::optional<QUrl> addressIn(const QString &text);
    // The address of a chosen index file as it is kept ("file://localhost/" becomes "file:///").
    static QString indexFileAddress(const QString &path);

    // The paper, orientation and margins every page prints with.
    QPageLayout pageLayout() const;
    void setPageLayout(const QPageLayout &layout);
    WebImportOptions options() const;
    // "Letter, Portrait".
    QString pageSetupText() const;

    QString urlString;
    qint64 levels = 2;
    qint32 followOption = WebImportLinks::sameFolder;
    qint64 maximumPages = 200;
    bool includeURLs = true;
    QStringList excludeExtensions = WebImportLinks::defaultExcludedExtensions();
    qint64 measure = points;
    // In `measure`.
    std::array<double, 4> marginsConverted{36, 36, 36, 36};
    QString paperKey;
    bool landscape = false;
};

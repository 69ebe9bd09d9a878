#pragma once

#include <QHashFunctions>
#include <QRect>
#include <QSize>
#include <QString>

// What a cached image holds: a page image (whole or a section), a page's thumbnail (content and
// objects), or the bitmap of one page object.
enum class PageImageKind : quint8 { page, thumbnail, object };

// What a cached page image shows: the page (its unique identifier), the generation of the bytes
// it was drawn from, the whole image's size in pixels and the section of it that was drawn (null
// for all of it); for an object bitmap also the object (its identity).
struct PageImageKey
{
    QString page;
    quint64 generation = 0;
    QSize size;
    QRect section;
    PageImageKind kind = PageImageKind::page;
    quintptr object = 0;

    friend bool operator==(const PageImageKey &, const PageImageKey &) = default;
};

inline size_t qHash(const PageImageKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.page, key.generation, key.size.width(), key.size.height(), key.section.x(),
                      key.section.y(), key.section.width(), key.section.height(), quint8(key.kind), key.object);
}

/*
 * Checks how a dragged library cell is packed into QMimeData and read back. mimeData writes the
 * payload under a type chosen by the cell's category and puts the token under a separate marker
 * type. decode needs both to agree before it returns a payload.
 */
#include "model/library/LibraryDragCodec.h"

#include "model/commands/InsertionRouter.h"
#include "model/library/LibraryPanelModel.h"

#include <QCborMap>
#include <QCborValue>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(LibraryDragCodec, CellsTravelUnderTheTypeOfTheirKindWithTheMarker)
{
    // Shapes and marks share one type, so the type alone cannot tell them apart. The category
    // inside the payload has to.
    const std::pair<int, QString> kinds[] = {{LibraryPanelModel::shapes, InsertionRouter::bezierType},
                                             {LibraryPanelModel::items, InsertionRouter::libraryType},
                                             {LibraryPanelModel::marks, InsertionRouter::bezierType},
                                             {LibraryPanelModel::stamps, InsertionRouter::stampType}};
    for (const auto &[category, type] : kinds) {
        // Row, column and family are all different numbers, so fields swapped on the way would
        // show.
        const auto data = LibraryDragCodec::mimeData({"token", category, 7, 2, 4});
        EXPECT_TRUE(data->hasFormat(type));
        EXPECT_EQ(data->data(LibraryDragCodec::markerType), "token");
        const auto payload = LibraryDragCodec::decode(*data);
        ASSERT_TRUE(payload) << category;
        EXPECT_EQ(payload->token, "token");
        EXPECT_EQ(payload->category, category);
        EXPECT_EQ(payload->row, 7);
        EXPECT_EQ(payload->column, 2);
        EXPECT_EQ(payload->family, 4);
    }
}

TEST(LibraryDragCodec, ForeignOrDamagedPayloadsAreNone)
{
    // Only version and category vary, the rest being valid, so a case built with it is refused for
    // one known reason. Version 1 with category 0 is a good payload for the shapes' type.
    const auto cbor = [](int version, int category) {
        QCborMap map;
        map.insert(u"version"_s, version);
        map.insert(u"category"_s, category);
        map.insert(u"row"_s, 0);
        map.insert(u"column"_s, 0);
        map.insert(u"family"_s, 3);
        return QCborValue(map).toCbor();
    };
    struct Case
    {
        const char *name;
        QString type;
        QByteArray data;
        QByteArray marker;
    };
    const Case cases[] = {
        {"no marker", InsertionRouter::bezierType, cbor(1, 0), {}},
        {"not CBOR", InsertionRouter::bezierType, "\xff\x01garbage", "t"},
        {"other version", InsertionRouter::bezierType, cbor(2, 0), "t"},
        {"stamp under the shapes' type", InsertionRouter::bezierType, cbor(1, 3), "t"},
        {"category past the end", InsertionRouter::bezierType, cbor(1, 9), "t"},
        {"marker alone", u"text/plain"_s, "x", "t"},
    };
    for (const Case &c : cases) {
        QMimeData data;
        data.setData(c.type, c.data);
        // The marker is left out entirely when empty, so the first case tests a missing format and
        // not one with empty data.
        if (!c.marker.isEmpty())
            data.setData(LibraryDragCodec::markerType, c.marker);
        EXPECT_FALSE(LibraryDragCodec::decode(data)) << c.name;
    }
}

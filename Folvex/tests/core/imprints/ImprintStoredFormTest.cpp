#include "ImprintTestSupport.h"

#include <QBPDFKit/graphics/QBPDFColor.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What the stored form writes into the engine object's dictionary gives the same colour, lock
// and points when a page reads the object back, the way a saved document is opened again.
TEST(ImprintStoredFormTest, WhatItWritesComesBackWhenTheObjectIsReadAgain)
{
    const auto written = imprintWithDictionary({}, {0, 0, 100, 100});
    written->setBeingInitialized(true);
    written->storedForm().setColor(QBPDFColor::colorWithRed(1, 0, 0, 0.5));
    written->storedForm().setLocked(true);
    written->geometry().setControlPointToPoint({120, 130}, 2);
    written->pdfImprint()->setDictionary(written->storedForm().baseDictionary());

    const auto read = RZPDFImprint::imprintWith(written->pdfImprint()->copy(), nullptr);
    EXPECT_EQ(read->storedForm().color(), written->storedForm().color());
    EXPECT_DOUBLE_EQ(read->storedForm().alphaValue(), 0.5);
    EXPECT_TRUE(read->storedForm().locked());
    EXPECT_EQ(read->geometry().controlPoints(), written->geometry().controlPoints());
}

// Without a colour in the dictionary an object has none; without an engine object it is black,
// and a colour of the wrong type is not taken.
TEST(ImprintStoredFormTest, ColourWhenTheDictionaryHasNone)
{
    EXPECT_FALSE(imprintWithDictionary({})->storedForm().hasColor());
    EXPECT_FALSE(imprintWithDictionary({{u"color"_s, u"red"_s}})->storedForm().hasColor());
    EXPECT_EQ(RZPDFImprint::imprintWith(nullptr, nullptr)->storedForm().color(), QBPDFColor::blackColor());
    EXPECT_DOUBLE_EQ(imprintWithDictionary({})->storedForm().alphaValue(), 1.0);
}

} // namespace

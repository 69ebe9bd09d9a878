/*
 * Pins down how a FontRegistry matches dictionaries to fonts: by document and object number for
 * indirect ones, by object identity for direct ones. fontForDictionary lists a font when there is
 * none yet, while lookupFont only reports what is listed and otherwise gives null. Every test
 * builds its own registry, so none depends on another.
 */
#include "document/FontRegistry.h"
#include "document/QBPDFDocumentDetail.h"

#include <QBPDFKit/document/QBPDFDocument.h>
#include <QBPDFKit/fonts/QBPDFFont.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectName.h>

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Dictionaries built from separate calls have equal entries but are distinct objects, which lets
// the tests tell a match by number or identity from a match by content.
QBPDFDictionaryMap helvetica()
{
    return {{u"Type"_s, QBPDFMakeName(u"Font"_s)}, {u"BaseFont"_s, QBPDFMakeName(u"Helvetica"_s)}};
}

} // namespace

TEST(FontRegistry, OneFontPerIndirectDictionaryAndPerDirectDictionaryObject)
{
    const auto document = QBPDFDocument::create();
    qbpdf::FontRegistry registry;
    const auto numbered = QBPDFMakeDictionaryWithID(helvetica(), qbpdf::objectHolder(document), 5, 0);
    const auto font = registry.fontForDictionary(numbered);
    EXPECT_EQ(registry.fontForDictionary(numbered), font);
    // Another object for the same number of the same document is the same font.
    EXPECT_EQ(registry.lookupFont(QBPDFMakeDictionaryWithID(helvetica(), qbpdf::objectHolder(document), 5, 0)), font);
    // Equal entries are not enough: here only the number differs, in the next check only the
    // document, and either one makes the lookup miss.
    EXPECT_FALSE(registry.lookupFont(QBPDFMakeDictionaryWithID(helvetica(), qbpdf::objectHolder(document), 6, 0)));
    EXPECT_FALSE(registry.lookupFont(QBPDFMakeDictionaryWithID(helvetica(), qbpdf::objectHolder(QBPDFDocument::create()), 5, 0)));

    // A direct dictionary is found only as itself, not by its equal entries.
    const auto direct = QBPDFMakeDictionary(helvetica());
    const auto directFont = registry.fontForDictionary(direct);
    EXPECT_NE(directFont, font);
    EXPECT_EQ(registry.lookupFont(direct), directFont);
    EXPECT_FALSE(registry.lookupFont(QBPDFMakeDictionary(helvetica())));
    EXPECT_FALSE(registry.lookupFont(nullptr));
}

TEST(FontRegistry, RemovedFontsAreGoneAndAddedOnesFoundAmongMany)
{
    const auto document = QBPDFDocument::create();
    qbpdf::FontRegistry registry;
    QList<std::shared_ptr<QBPDFFont>> fonts;
    // Numbers start at 1 and list indexes at 0, so the font of object n is fonts[n - 1].
    for (quint32 number = 1; number <= 500; ++number)
        fonts.append(registry.fontForDictionary(QBPDFMakeDictionaryWithID(helvetica(), qbpdf::objectHolder(document), number, 0)));
    for (quint32 number = 1; number <= 500; ++number)
        ASSERT_EQ(registry.lookupFont(fonts[number - 1]->fontDictionary()), fonts[number - 1]);

    // Takes out the first and last, objects 1 and 500; object 2 must survive. The list still owns
    // the removed fonts, so their dictionaries can be asked for below and fonts[0] can be added
    // again.
    registry.removeFonts({fonts[0], fonts[499]});
    EXPECT_FALSE(registry.lookupFont(fonts[0]->fontDictionary()));
    EXPECT_FALSE(registry.lookupFont(fonts[499]->fontDictionary()));
    EXPECT_EQ(registry.lookupFont(fonts[1]->fontDictionary()), fonts[1]);

    registry.addFont(fonts[0]);
    EXPECT_EQ(registry.lookupFont(fonts[0]->fontDictionary()), fonts[0]);
    registry.clear();
    EXPECT_FALSE(registry.lookupFont(fonts[1]->fontDictionary()));
}

// Fonts are made outside the registry's lock, so threads asking for one dictionary at once may
// each make it: all of them still get the one font listed.
TEST(FontRegistry, ThreadsAskingForOneDictionaryAtOnceGetOneFont)
{
    const auto document = QBPDFDocument::create();
    qbpdf::FontRegistry registry;
    constexpr int kThreads = 6;
    constexpr quint32 kDictionaries = 200;
    // Sized before any thread starts, and each thread appends only to its own inner vector, so no
    // lock is needed here.
    std::vector<std::vector<std::shared_ptr<QBPDFFont>>> found(kThreads);
    // Holds every thread until all six have arrived; otherwise early ones could finish before the
    // last began, and the calls would hardly overlap.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (quint32 number = 1; number <= kDictionaries; ++number)
                found[size_t(t)].push_back(registry.fontForDictionary(QBPDFMakeDictionaryWithID(helvetica(), qbpdf::objectHolder(document), number, 0)));
        });
    }
    // The results may be read only after all threads have ended.
    for (std::thread &thread : threads)
        thread.join();
    for (quint32 number = 1; number <= kDictionaries; ++number) {
        const auto listed = registry.lookupFont(QBPDFMakeDictionaryWithID(helvetica(), qbpdf::objectHolder(document), number, 0));
        ASSERT_TRUE(listed) << number;
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(found[size_t(t)][number - 1], listed) << number;
    }
}

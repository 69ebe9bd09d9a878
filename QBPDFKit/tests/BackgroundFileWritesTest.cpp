#include "writer/BackgroundFileWrites.h"

#include <gtest/gtest.h>

#include <thread>

// Pieces of every size, smaller and larger than a part, come out whole and in order, written on
// another thread; drain() returns with all of it written, and more can follow.
TEST(BackgroundFileWrites, WritesEveryPieceInOrderOnAnotherThread)
{
    QByteArray written;
    QByteArray appended;
    bool elsewhere = true;
    const std::thread::id appender = std::this_thread::get_id();
    qbpdf::BackgroundFileWrites writes([&](QByteArrayView part) {
        elsewhere = elsewhere && std::this_thread::get_id() != appender;
        written.append(part);
    });
    for (qsizetype size : {0, 1, 1000, 300 * 1024, 5, 3 * 1024 * 1024 + 7, 64 * 1024}) {
        QByteArray piece(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            piece[i] = char((appended.size() + i) % 251);
        writes.append(piece);
        appended += piece;
    }
    writes.drain();
    EXPECT_TRUE(written == appended);
    EXPECT_TRUE(elsewhere);
    writes.append("tail");
    writes.drain();
    EXPECT_TRUE(written.endsWith("tail"));
    EXPECT_EQ(written.size(), appended.size() + 4);
}

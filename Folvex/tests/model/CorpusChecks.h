#pragma once

#include <QImage>
#include <QStringList>

// Real files of the shared corpus and the pixel comparison the tests of outside readers use.
// Up to `count` paths (all for -1) of the corpus's files that are not encrypted, that qpdf finds sound and
// whose manifest lists none of the features that start with one of `excluded` ("acroform",
// "annot:" …).
QStringList soundPlainCorpusFiles(int count = -1, const QStringList &excluded = {});
// The share of pixels whose channels all lie within 10 % of the other image's; 0 for
// different sizes.
double shareOfMatchingPixels(const QImage &a, const QImage &b);

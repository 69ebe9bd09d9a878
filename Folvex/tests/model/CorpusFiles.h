#pragma once

#include <QStringList>

// The first `count` files of the shared corpus that are not encrypted and that qpdf finds
// sound (all of them for -1); none without the corpus.
QStringList soundPlainCorpusFiles(int count = -1);

#pragma once

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// The shared corpus of real files: the folder FOLVEX_CORPUS_DIR names in the environment, else
// the one named at build time (../shared/corpus beside the source tree). A clone on its own has
// no corpus, so the tests that read it skip instead of failing.
class TestCorpus
{
public:
    static QDir folder();
    static bool isAvailable() { return folder().exists(); }
    static QString filePath(const QString &name) { return folder().filePath(name); }
    // Why a test skips: where the corpus was looked for and how to name another folder.
    static std::string absenceMessage();
};

// Skips the running test, saying why, when the corpus is absent.
#define SKIP_WITHOUT_CORPUS()                                                                                          \
    do {                                                                                                               \
        if (!TestCorpus::isAvailable())                                                                                \
            GTEST_SKIP() << TestCorpus::absenceMessage();                                                              \
    } while (false)

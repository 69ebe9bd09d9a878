/*
 * Locates the corpus folder anew on each call, treating an empty environment variable as unset,
 * and words the skip message from that path.
 */
#include "support/TestCorpus.h"

QDir TestCorpus::folder()
{
    const QString named = qEnvironmentVariable("FOLVEX_CORPUS_DIR");
    return QDir(named.isEmpty() ? QStringLiteral(FOLVEX_CORPUS_DIR) : named);
}

std::string TestCorpus::absenceMessage()
{
    return "no corpus of real files at " + QDir::toNativeSeparators(QDir::cleanPath(folder().absolutePath())).toStdString()
        + "; set FOLVEX_CORPUS_DIR to the folder that holds it to run this test";
}

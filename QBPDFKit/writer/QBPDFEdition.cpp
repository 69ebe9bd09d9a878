/*
 * Picks one of two fixed sets of names by the running program's file name; the other functions
 * here build on that one check.
 */
#include "writer/QBPDFEdition.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// A first call made before the application object exists settles on the plain edition for the
// whole process.
bool QBPDFIsKRWDL()
{
    // Without an application object there is no program to name: the plain edition.
    static const bool partner = QCoreApplication::instance()
                                && QFileInfo(QCoreApplication::applicationFilePath()).fileName().startsWith(u"Tavrel"_s);
    return partner;
}

QString QBPDFGetAppDocID()
{
    return qbpdf::currentEditionNames().documentIDField;
}

namespace qbpdf {

EditionNames editionNames(bool partner)
{
    if (partner)
        return {u"com.tavrel.docID"_s, u"com.tavrel.docTitle"_s, u"submitinfo-tavrel"_s};
    return {u"com.folvex.docID"_s, u"com.folvex.docTitle"_s, u"submitinfo"_s};
}

EditionNames currentEditionNames()
{
    return editionNames(QBPDFIsKRWDL());
}

}

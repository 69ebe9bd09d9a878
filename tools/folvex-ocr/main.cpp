// The OCR helper.
//
//   folvex-ocr NAME 1 stdio      one page exchange with the application over standard input and output
//   folvex-ocr --service         one OCR service request (zones, rotation and skew)
#include "HelperSession.h"
#include "ServiceMode.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // Images are decoded with Qt's image plugins, which need no display.
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments == QStringList{QStringLiteral("--service")})
        return ServiceMode::run();
    if (arguments.size() == 3 && arguments.at(2) == QStringLiteral("stdio"))
        return HelperSession(arguments.at(0)).run();
    std::fputs("usage: folvex-ocr NAME 1 stdio | folvex-ocr --service\n", stderr);
    return 2;
}

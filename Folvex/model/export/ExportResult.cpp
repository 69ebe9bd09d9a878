/*
 * Copies the finished result into a temporary folder beside the target and swaps it in by
 * renaming. An old item that has to move aside waits in the same folder, which is removed when
 * placeAt returns.
 */
#include "model/export/ExportResult.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace fs = std::filesystem;

// m_path is built from m_folder, so m_folder must stay declared first.
ExportResult::ExportResult(const QString &name)
    : m_folder(QDir(QDir::tempPath()).filePath(u"com.quenbrook.folvex.exportXXXXXXXX"_s)),
      m_path(m_folder.filePath(name))
{
}

bool ExportResult::placeAt(const QString &target, QString *error)
{
    const QFileInfo info(target);
    const auto failed = [error](const std::error_code &code) {
        if (error)
            *error = QString::fromStdString(code.message());
        return false;
    };
    // Made beside the target, so that the last step is a rename on one file system.
    QTemporaryDir staging(info.absoluteDir().filePath(u".%1.XXXXXX"_s.arg(info.fileName())));
    if (!staging.isValid()) {
        if (error)
            *error = staging.errorString();
        return false;
    }
    const fs::path source = m_path.toStdString();
    const fs::path copy = staging.filePath(u"new"_s).toStdString();
    const fs::path aside = staging.filePath(u"old"_s).toStdString();
    const fs::path place = info.absoluteFilePath().toStdString();
    std::error_code code;
    // Copying, not moving, keeps the result in its private folder if a later step fails.
    fs::copy(source, copy, fs::copy_options::recursive, code);
    if (code)
        return failed(code);
    // A file replaces a file in one rename; anything else first moves the old item aside.
    const bool replaceInOneStep = !fs::is_directory(source) && !fs::is_directory(place);
    // A rename cannot put a folder over a file or a file over a folder.
    const bool hadOld = !replaceInOneStep && fs::exists(place);
    if (hadOld) {
        fs::rename(place, aside, code);
        if (code)
            return failed(code);
    }
    fs::rename(copy, place, code);
    if (code) {
        // The old item is moved back before staging goes and removes what it holds; the error
        // reported stays that of the failed rename.
        std::error_code ignored;
        if (hadOld)
            fs::rename(aside, place, ignored);
        return failed(code);
    }
    return true;
}

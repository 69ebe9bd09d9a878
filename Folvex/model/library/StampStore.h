#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>
#include <memory>
#include <optional>

class QBPDFDocument;

// The rubber stamps ready to place: the engine's three built-in families and the user's own
// (family 4), each rendered into its own one-page PDF in $XDG_DATA_HOME/Folvex/Stamps with a
// picture beside it. Stamps carry the user's name, so they are rendered again whenever it
// changes; rendering runs on a worker and nothing is rendered until the first load. The user's
// list, "userDefinedStamps.plist", names each stamp's file; a label never becomes a file name.
// Main thread.
class StampStore : public QObject
{
    Q_OBJECT
public:
    static inline const QString listName = QStringLiteral("userDefinedStamps.plist");
    static constexpr int kUserFamily = 4;

    // $XDG_DATA_HOME/Folvex/Stamps.
    static QString defaultFolder();
    // $XDG_CACHE_HOME/Folvex/stamp_icons.
    static QString thumbnailFolder();

    explicit StampStore(const QString &folder, QObject *parent = nullptr);
    // Waits for a load under way: drawing the stamps needs the application, which may go next.
    ~StampStore() override;

    QString folder() const { return m_folder; }
    // Why the user's stamps are not at hand (the folder cannot be made, the list cannot be read).
    QString problem() const { return m_problem; }
    // 0 for every family until a load has finished.
    qsizetype countForStampFamily(int family) const { return m_files.value(family).size(); }
    // The stamp file's path; empty out of range.
    QString itemPathAtIndex(qsizetype index, int family) const;
    // The stamp's picture, 24 pixels high per whole pixel ratio, made when missing.
    QImage thumbnailAtIndex(qsizetype index, int family, double pixelRatio);

    // The stamps' author: the user's name when names go on annotations, else empty.
    void setTitle(const QString &title) { m_title = title; }
    // Renders every stamp again on a worker; stampsDidUpdate follows.
    void loadStamps();
    // Enters a user stamp first and renders it; false with `error` (nothing entered) when the
    // list cannot be read or written or the stamp cannot be made.
    bool addStamp(const QString &label, const QString &typeName, const QString &colorName, QString *error);
    // Moves one of the user's stamps when both indexes are in range; writes the list in every case.
    void moveStamp(qsizetype from, qsizetype to);
    // Deletes one of the user's stamps; false (nothing done) out of range.
    bool removeStampAtIndex(qsizetype index);
    bool saveStamps(QString *error = nullptr);

    // One stamp rendered into `path` (any thread): the engine's stamp of the entry's "type",
    // "label" and, for the user's family, "color", on a page of the stamp's rectangle.
    static bool renderStamp(const QVariantMap &entry, const QString &title, const QString &path);
    // The same stamp's one-page PDF in memory; empty when it cannot be made.
    static QByteArray stampData(const QVariantMap &entry, const QString &title);

signals:
    // After every finished load and every save.
    void stampsDidUpdate();

private:
    static std::shared_ptr<QBPDFDocument> stampDocument(const QVariantMap &entry, const QString &title);
    void readList();
    QString thumbnailPath(const QString &stampFile, int height) const;
    void applyLoad(const QMap<int, QStringList> &files);

    QString m_folder;
    QString m_problem;
    QMap<int, QStringList> m_files;
    // None while the list cannot be read: it is then left as it is.
    std::optional<QList<QVariantMap>> m_entries;
    QString m_title;
    // Loads started; only the last one's result is taken.
    quint64 m_loadGeneration = 0;
    QThreadPool m_loading;
};

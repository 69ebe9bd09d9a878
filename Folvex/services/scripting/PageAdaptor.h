#pragma once

#include "services/scripting/PageScripting.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMessage>

class ScriptedDocument;

// A page object on the bus: (s kind, d x, d y, d width, d height).
QDBusArgument &operator<<(QDBusArgument &argument, const PageScripting::ObjectRecord &record);
const QDBusArgument &operator>>(const QDBusArgument &argument, PageScripting::ObjectRecord &record);
Q_DECLARE_METATYPE(PageScripting::ObjectRecord)

// "org.folvex.Page": the page at one index of a document, looked up at each call.
class PageAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.folvex.Page")
    Q_PROPERTY(double Width READ width)
    Q_PROPERTY(double Height READ height)
    Q_PROPERTY(int Rotation READ rotation WRITE setRotation)
    Q_PROPERTY(QList<PageScripting::ObjectRecord> Objects READ objects)
public:
    PageAdaptor(QObject *pageObject, ScriptedDocument &document, qint64 index);

    double width() const;
    double height() const;
    int rotation() const;
    // A property write cannot answer an error: an angle that is not a multiple of 90 is refused
    // with a warning and changes nothing; SetRotation answers the same refusal as an error.
    void setRotation(int degrees);
    QList<PageScripting::ObjectRecord> objects() const;

public Q_SLOTS:
    // Turns the page clockwise to a multiple of 90 degrees.
    void SetRotation(int degrees, const QDBusMessage &message);
    // Places a picture file on the page; zeros take the picture's own place and size.
    void InsertImage(const QString &path, double x, double y, double width, double height, const QDBusMessage &message);
    // Removes the object at `index` of Objects.
    void RemoveObject(uint index, const QDBusMessage &message);
    void StartOCR(const QDBusMessage &message);

private:
    void reply(const QDBusMessage &message, const std::optional<ScriptingError> &error);

    ScriptedDocument &m_document;
    qint64 m_index;
};

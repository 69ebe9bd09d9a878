#include <QBPDFKit/files/QBPDFFSNode.h>

#include <QBPDFKit/files/QBPDFFile.h>
#include <QBPDFKit/files/QBPDFFolder.h>
#include <QBPDFKit/objects/QBPDFObjectDate.h>
#include <QBPDFKit/objects/QBPDFObjectDictionary.h>
#include <QBPDFKit/objects/QBPDFObjectString.h>

QBPDFFSNode::~QBPDFFSNode() = default;

void QBPDFFSNode::setName(const QString &name)
{
    m_name = name;
    if (!m_dictionary)
        return;
    const auto current = m_dictionary->stringFor(QStringLiteral("Name"));
    if (!current || current->stringValue() != name)
        m_dictionary->setObject(QStringLiteral("Name"), QBPDFMakeString(name));
}

QString QBPDFFSNode::nodeDescription() const
{
    const auto description = m_dictionary ? m_dictionary->stringFor(QStringLiteral("Desc")) : nullptr;
    return description ? description->stringValue() : QString();
}

void QBPDFFSNode::setNodeDescription(const QString &description)
{
    if (m_dictionary)
        m_dictionary->setObject(QStringLiteral("Desc"), QBPDFMakeString(description));
}

bool QBPDFFSNode::isFile() const
{
    return dynamic_cast<const QBPDFFile *>(this) != nullptr;
}

bool QBPDFFSNode::isFolder() const
{
    return dynamic_cast<const QBPDFFolder *>(this) != nullptr;
}

std::shared_ptr<QBPDFFile> QBPDFFSNode::asFile()
{
    return std::dynamic_pointer_cast<QBPDFFile>(shared_from_this());
}

std::shared_ptr<QBPDFFolder> QBPDFFSNode::asFolder()
{
    return std::dynamic_pointer_cast<QBPDFFolder>(shared_from_this());
}

bool QBPDFFSNode::isSimilarToNode(const std::shared_ptr<QBPDFFSNode> &other) const
{
    if (!other)
        return false;
    if (other.get() == this)
        return true;
    return m_name == other->m_name && (!m_parentFolderId || m_parentFolderId == other->m_parentFolderId);
}

QDateTime QBPDFFSNode::dateEntry(const std::shared_ptr<QBPDFObjectDictionary> &dictionary, const QString &key)
{
    const auto string = dictionary ? dictionary->stringFor(key) : nullptr;
    if (!string || !string->stringValue().startsWith(u"D:"))
        return QDateTime();
    return QBPDFObjectDate::dateFromPDFString(string->stringValue());
}

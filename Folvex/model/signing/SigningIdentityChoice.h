#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class RZPDFDocument;
namespace qbpdf {
class SigningIdentity;
}

// The identities offered for signing a field: those the source gives (identities whose key
// matches their certificate, whose password could be read) that may sign, each titled
// "Name (Issuer name)" or, self-issued, "Name (e-mail)". The choice is kept by certificate, so
// after a refresh it is the same identity or none, never another one at the same place.
// Widget-free; main thread.
class SigningIdentityChoice
{
public:
    using Source = std::function<QList<std::shared_ptr<qbpdf::SigningIdentity>>()>;
    explicit SigningIdentityChoice(Source source) : m_source(std::move(source)) { }

    // Reads the identities again, in the source's order.
    void refresh();
    const QStringList &titles() const { return m_titles; }
    // The index of the chosen identity; none without a choice.
    std::optional<qsizetype> selectedIndex() const;
    void select(qsizetype index);
    // Chooses the identity of that certificate; false when none is listed.
    bool selectCertificate(const QByteArray &certificateDER);
    std::shared_ptr<qbpdf::SigningIdentity> selectedIdentity() const;
    // Sign pressed: arms the document's next save to sign its signature field `fieldName` with
    // the chosen identity and marks it changed. Why not, and nothing armed, without a choice or
    // such a field.
    std::optional<QString> armSigning(RZPDFDocument &document, const QString &fieldName) const;

private:
    Source m_source;
    QList<std::shared_ptr<qbpdf::SigningIdentity>> m_identities;
    QStringList m_titles;
    QByteArray m_selectedCertificate;
};

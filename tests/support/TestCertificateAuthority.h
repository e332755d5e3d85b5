#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

// A throw-away certificate authority with one server certificate it signed for the address
// 127.0.0.1, both made afresh with the openssl command when created. Trust one authority for
// the local test servers; a second one stands for a server nobody should trust.
class TestCertificateAuthority
{
public:
    TestCertificateAuthority();

    TestCertificateAuthority(const TestCertificateAuthority &) = delete;
    TestCertificateAuthority &operator=(const TestCertificateAuthority &) = delete;

    // False when openssl failed or its output could not be read; error() says why.
    bool isValid() const { return !m_serverKey.isNull() && !m_caCertificate.isNull(); }
    QString error() const { return m_error; }

    QSslCertificate caCertificate() const { return m_caCertificate; }
    QSslCertificate serverCertificate() const { return m_serverCertificate; }
    QSslKey serverKey() const { return m_serverKey; }

    // Makes this authority the only one that TLS connections of this process trust from now on.
    void trustOnlyThis() const;

private:
    bool run(const QStringList &arguments);
    QByteArray read(const QString &name);

    QTemporaryDir m_folder;
    QString m_error;
    QSslCertificate m_caCertificate;
    QSslCertificate m_serverCertificate;
    QSslKey m_serverKey;
};

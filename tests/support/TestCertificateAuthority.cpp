/*
 * Builds a throw-away certificate authority and one server certificate by running the openssl
 * command three times inside a private temporary folder. Each step runs only if the previous one
 * succeeded, and the first failure's message stays in m_error. The PEM files openssl writes are
 * read back into Qt certificate and key objects. If any of them cannot be parsed, the server key
 * is cleared, and isValid looks at that key. trustOnlyThis then swaps the process-wide default
 * list of trusted authorities for this one certificate.
 */
#include "TestCertificateAuthority.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslConfiguration>

namespace {
// Our own configuration, so that the machine's openssl.cnf adds nothing to the certificates.
const char *const opensslConfiguration = R"([req]
distinguished_name = subject
prompt = no

[subject]
CN = VarnexZ test

[authority]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash

[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
authorityKeyIdentifier = keyid
)";

// Options shared by both key requests: a new elliptic-curve key on prime256v1, written unencrypted
// (-nodes) so that QSslKey can read it without a pass phrase.
const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"),
                           QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:prime256v1"),
                           QStringLiteral("-nodes")};
} // namespace

TestCertificateAuthority::TestCertificateAuthority()
{
    // Every file below is written to this folder, so without it the constructor stops with the
    // error set and isValid false.
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QFile configuration(m_folder.filePath(QStringLiteral("openssl.cnf")));
    // A negative result from write means it failed; the file is closed before openssl reads it.
    if (!configuration.open(QIODevice::WriteOnly) || configuration.write(opensslConfiguration) < 0) {
        m_error = QStringLiteral("cannot write openssl.cnf");
        return;
    }
    configuration.close();

    const QString config = configuration.fileName();
    // A random 64-bit value as 16 hex digits padded with zeros: for example, 255 gives
    // 0x00000000000000ff.
    const QString serial = QStringLiteral("0x%1").arg(QRandomGenerator::global()->generate64(), 16,
                                                      16, QLatin1Char('0'));
    // The steps are joined with &&, so a failure skips the later steps and m_error keeps its
    // message. The first step makes the self-signed authority with the authority extensions, valid
    // for two days. The second makes a key and a signing request for 127.0.0.1. The third signs
    // that request with the authority's key and adds the server extensions from the same
    // configuration file.
    const bool made =
        run(QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-config"),
                        config, QStringLiteral("-extensions"), QStringLiteral("authority")}
            + ecKey
            + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                          QStringLiteral("-out"), QStringLiteral("ca.pem"),
                          QStringLiteral("-days"), QStringLiteral("2"),
                          QStringLiteral("-subj"), QStringLiteral("/CN=VarnexZ test authority")})
        && run(QStringList{QStringLiteral("req"), QStringLiteral("-new"),
                           QStringLiteral("-config"), config}
               + ecKey
               + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                             QStringLiteral("-out"), QStringLiteral("server.csr"),
                             QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
        && run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-set_serial"),
                serial, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                config, QStringLiteral("-extensions"), QStringLiteral("server"),
                QStringLiteral("-out"), QStringLiteral("server.pem")});
    // m_error was already set by run.
    if (!made)
        return;

    // A file that is missing reads as empty, which gives a null certificate or key and so fails
    // the check below.
    m_caCertificate = QSslCertificate(read(QStringLiteral("ca.pem")), QSsl::Pem);
    m_serverCertificate = QSslCertificate(read(QStringLiteral("server.pem")), QSsl::Pem);
    m_serverKey = QSslKey(read(QStringLiteral("server.key")), QSsl::Ec, QSsl::Pem,
                          QSsl::PrivateKey);
    // Clearing the key makes isValid false even when only a certificate failed to parse.
    if (m_caCertificate.isNull() || m_serverCertificate.isNull() || m_serverKey.isNull()) {
        m_error = QStringLiteral("openssl's output cannot be read");
        m_serverKey = QSslKey();
    }
}

// The working directory is the private folder, so the bare file names in the arguments are read
// and written there. The output channels are merged, so the failure message carries everything
// openssl printed.
bool TestCertificateAuthority::run(const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_folder.path());
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // Waits up to 30 seconds; a timeout, a crash or a nonzero exit code all count as failure.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2 %3")
                      .arg(arguments.join(QLatin1Char(' ')), openssl.errorString(),
                           QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

QByteArray TestCertificateAuthority::read(const QString &name)
{
    QFile file(m_folder.filePath(name));
    // An empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestCertificateAuthority::trustOnlyThis() const
{
    // Starts from the current default, so only the list of authorities changes. The change affects
    // configurations taken from the default after this call.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({m_caCertificate});
    QSslConfiguration::setDefaultConfiguration(configuration);
}

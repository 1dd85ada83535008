#pragma once

#include <QByteArray>
#include <QSslCertificate>

#include <string>

struct ssl_ctx_st;

// A key and a certificate signed by that same key, made in memory when constructed (an EC P-256
// key: quick to make). No browser trusts it, which is what a site with a bad certificate needs;
// a client that should accept it adds Certificate() to its CA certificates, and its names are
// then checked as for any site.
//
//   SelfSignedCertificate certificate;                  // for 127.0.0.1 and localhost
//   SelfSignedCertificate other("DNS:other.example");   // a name that 127.0.0.1 does not match
class SelfSignedCertificate {
public:
    // names: the subjectAltName, in OpenSSL's words ("IP:127.0.0.1,DNS:localhost").
    explicit SelfSignedCertificate(const std::string& names = "IP:127.0.0.1,DNS:localhost", int validDays = 2);

    // PEM text; both empty when OpenSSL failed.
    const QByteArray& CertificatePem() const { return m_certificatePem; }
    const QByteArray& KeyPem() const { return m_keyPem; }
    QSslCertificate Certificate() const { return QSslCertificate(m_certificatePem, QSsl::Pem); }
    // An OpenSSL server context that presents this certificate (the caller frees it with
    // SSL_CTX_free), or null.
    ssl_ctx_st* NewServerContext() const;

private:
    QByteArray m_certificatePem;
    QByteArray m_keyPem;
};

/*
 * Makes an EC key and a certificate signed with it, keeps both as PEM text, and parses that text
 * again for each server context asked for. OpenSSL objects live only inside the functions. Between
 * calls there are just the two byte arrays, which are filled together or left empty.
 */
#include "support/platform/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <random>

namespace {

// The overload for the pointer's type is picked at compile time, so one deleter serves every Owned
// and each early return frees what was made so far.
struct Free {
    void operator()(BIO* p) const { BIO_free_all(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
};
template <typename T> using Owned = std::unique_ptr<T, Free>;

QByteArray Pem(const std::function<int(BIO*)>& write)
{
    const Owned<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, so they are copied before it is freed on return.
    return QByteArray(data, size);
}

} // namespace

SelfSignedCertificate::SelfSignedCertificate(const std::string& names, int validDays)
{
    const Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    const Owned<X509> certificate(X509_new());
    if (!key || !certificate)
        return;
    X509* x = certificate.get();
    // X.509 versions count from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), static_cast<long>(std::random_device()() & 0x7fffffff));
    // Starting an hour back keeps the certificate valid for a clock that runs a little behind.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), static_cast<long>(validDays) * 24 * 3600);
    X509_set_pubkey(x, key.get());
    X509_NAME* subject = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(
        subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Quellix test site"), -1, -1, 0);
    // Subject and issuer are the same name, so the subject must be complete before this copy.
    X509_set_issuer_name(x, subject);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, x, x, nullptr, nullptr, 0);
    const Owned<X509_EXTENSION> altNames(X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, names.c_str()));
    // Signing comes last because the signature covers the fields and the extension; X509_sign
    // returns the signature's size, hence the test against 0.
    if (!altNames || X509_add_ext(x, altNames.get(), -1) != 1 || X509_sign(x, key.get(), EVP_sha256()) <= 0)
        return;
    m_certificatePem = Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, x); });
    m_keyPem = Pem(
        [&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    if (m_certificatePem.isEmpty() || m_keyPem.isEmpty())
        m_certificatePem = m_keyPem = {};
}

SSL_CTX* SelfSignedCertificate::NewServerContext() const
{
    const Owned<BIO> certificateText(BIO_new_mem_buf(m_certificatePem.constData(), int(m_certificatePem.size())));
    const Owned<BIO> keyText(BIO_new_mem_buf(m_keyPem.constData(), int(m_keyPem.size())));
    if (!certificateText || !keyText)
        return nullptr;
    const Owned<X509> certificate(PEM_read_bio_X509(certificateText.get(), nullptr, nullptr, nullptr));
    const Owned<EVP_PKEY> key(PEM_read_bio_PrivateKey(keyText.get(), nullptr, nullptr, nullptr));
    Owned<SSL_CTX> context(SSL_CTX_new(TLS_server_method()));
    if (!certificate || !key || !context || SSL_CTX_use_certificate(context.get(), certificate.get()) != 1
        || SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1 || SSL_CTX_check_private_key(context.get()) != 1)
        return nullptr;
    return context.release();
}

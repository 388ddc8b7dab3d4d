// libcrypto loaded at its first call rather than at start, as CurlOnDemand does for
// libcurl: each function the engine calls hands over to libcrypto's own. A status
// report of an unsigned catalog never needs it, and loading it costs a third of what a
// bare Qt program takes to start. Once loaded, it is first told not to clean up at exit
// (CryptoLifetime), before anything else of it runs; CurlOnDemand loads it before
// libcurl, whose TLS library would otherwise set it up first. Linked only into the
// executable (kestu_on_demand), in front of libcrypto.
#include "OnDemandLibrary.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace {

constexpr const char *soname = "libcrypto.so.3";

void *library()
{
    static void *const handle = [] {
        void *opened = kestu::OnDemandLibrary::open(soname);
        // Before anything else of it runs: no clean-up at exit.
        kestu::OnDemandLibrary::symbol<decltype(&::OPENSSL_init_crypto)>(opened, soname, "OPENSSL_init_crypto")(
            OPENSSL_INIT_NO_ATEXIT, nullptr);
        return opened;
    }();
    return handle;
}

template <typename Function>
Function real(const char *name)
{
    return kestu::OnDemandLibrary::symbol<Function>(library(), soname, name);
}

} // namespace

// Each definition must match libcrypto's declaration, which the compiler checks.
#define KESTU_CRYPTO(result, name, parameters, arguments) \
    result name parameters \
    { \
        static const auto function = real<decltype(&::name)>(#name); \
        return function arguments; \
    }

extern "C" {

KESTU_CRYPTO(int, OPENSSL_init_crypto, (uint64_t options, const OPENSSL_INIT_SETTINGS *settings), (options, settings))
KESTU_CRYPTO(void, CRYPTO_free, (void *pointer, const char *file, int line), (pointer, file, line))
KESTU_CRYPTO(void, ERR_clear_error, (void), ())
KESTU_CRYPTO(void, ERR_error_string_n, (unsigned long error, char *buffer, size_t size), (error, buffer, size))
KESTU_CRYPTO(unsigned long, ERR_peek_last_error, (void), ())

KESTU_CRYPTO(long, BIO_ctrl, (BIO *bio, int command, long number, void *pointer), (bio, command, number, pointer))
KESTU_CRYPTO(const BIO_METHOD *, BIO_f_buffer, (void), ())
KESTU_CRYPTO(void, BIO_free_all, (BIO *bio), (bio))
KESTU_CRYPTO(BIO *, BIO_new, (const BIO_METHOD *type), (type))
KESTU_CRYPTO(BIO *, BIO_new_file, (const char *file, const char *mode), (file, mode))
KESTU_CRYPTO(BIO *, BIO_new_mem_buf, (const void *buffer, int size), (buffer, size))
KESTU_CRYPTO(BIO *, BIO_push, (BIO *bio, BIO *next), (bio, next))

KESTU_CRYPTO(int, ASN1_STRING_to_UTF8, (unsigned char **out, const ASN1_STRING *in), (out, in))
KESTU_CRYPTO(int, OBJ_obj2nid, (const ASN1_OBJECT *object), (object))
KESTU_CRYPTO(int, OBJ_obj2txt, (char *buffer, int size, const ASN1_OBJECT *object, int numeric),
             (buffer, size, object, numeric))

KESTU_CRYPTO(void, OPENSSL_sk_free, (OPENSSL_STACK *stack), (stack))
KESTU_CRYPTO(OPENSSL_STACK *, OPENSSL_sk_new_null, (void), ())
KESTU_CRYPTO(int, OPENSSL_sk_num, (const OPENSSL_STACK *stack), (stack))
KESTU_CRYPTO(void, OPENSSL_sk_pop_free, (OPENSSL_STACK *stack, OPENSSL_sk_freefunc free), (stack, free))
KESTU_CRYPTO(int, OPENSSL_sk_push, (OPENSSL_STACK *stack, const void *data), (stack, data))
KESTU_CRYPTO(void *, OPENSSL_sk_value, (const OPENSSL_STACK *stack, int index), (stack, index))

KESTU_CRYPTO(int, EVP_DigestFinal_ex, (EVP_MD_CTX *context, unsigned char *digest, unsigned int *size),
             (context, digest, size))
KESTU_CRYPTO(int, EVP_DigestInit_ex, (EVP_MD_CTX *context, const EVP_MD *type, ENGINE *engine),
             (context, type, engine))
KESTU_CRYPTO(int, EVP_DigestUpdate, (EVP_MD_CTX *context, const void *data, size_t size), (context, data, size))
KESTU_CRYPTO(void, EVP_MD_CTX_free, (EVP_MD_CTX *context), (context))
KESTU_CRYPTO(EVP_MD_CTX *, EVP_MD_CTX_new, (void), ())
KESTU_CRYPTO(void, EVP_PKEY_free, (EVP_PKEY *key), (key))
KESTU_CRYPTO(const EVP_MD *, EVP_sha256, (void), ())

KESTU_CRYPTO(EVP_PKEY *, PEM_read_bio_PrivateKey, (BIO *bio, EVP_PKEY **key, pem_password_cb *callback, void *data),
             (bio, key, callback, data))
KESTU_CRYPTO(X509 *, PEM_read_bio_X509, (BIO *bio, X509 **certificate, pem_password_cb *callback, void *data),
             (bio, certificate, callback, data))

KESTU_CRYPTO(CMS_ContentInfo *, d2i_CMS_ContentInfo, (CMS_ContentInfo **out, const unsigned char **in, long size),
             (out, in, size))
KESTU_CRYPTO(void, CMS_ContentInfo_free, (CMS_ContentInfo *cms), (cms))
KESTU_CRYPTO(void, CMS_SignerInfo_get0_algs,
             (CMS_SignerInfo *signer, EVP_PKEY **key, X509 **certificate, X509_ALGOR **digest, X509_ALGOR **signature),
             (signer, key, certificate, digest, signature))
KESTU_CRYPTO(STACK_OF(CMS_SignerInfo) *, CMS_get0_SignerInfos, (CMS_ContentInfo *cms), (cms))
KESTU_CRYPTO(STACK_OF(X509) *, CMS_get0_signers, (CMS_ContentInfo *cms), (cms))
KESTU_CRYPTO(const ASN1_OBJECT *, CMS_get0_type, (const CMS_ContentInfo *cms), (cms))
KESTU_CRYPTO(STACK_OF(X509) *, CMS_get1_certs, (CMS_ContentInfo *cms), (cms))
KESTU_CRYPTO(int, CMS_is_detached, (CMS_ContentInfo *cms), (cms))
KESTU_CRYPTO(int, CMS_verify,
             (CMS_ContentInfo *cms, STACK_OF(X509) *certificates, X509_STORE *store, BIO *content, BIO *out,
              unsigned int flags),
             (cms, certificates, store, content, out, flags))

KESTU_CRYPTO(void, X509_ALGOR_get0, (const ASN1_OBJECT **object, int *type, const void **value, const X509_ALGOR *algorithm),
             (object, type, value, algorithm))
KESTU_CRYPTO(int, X509_EXTENSION_get_critical, (const X509_EXTENSION *extension), (extension))
KESTU_CRYPTO(ASN1_OBJECT *, X509_EXTENSION_get_object, (X509_EXTENSION *extension), (extension))
KESTU_CRYPTO(ASN1_STRING *, X509_NAME_ENTRY_get_data, (const X509_NAME_ENTRY *entry), (entry))
KESTU_CRYPTO(X509_NAME_ENTRY *, X509_NAME_get_entry, (const X509_NAME *name, int at), (name, at))
KESTU_CRYPTO(int, X509_NAME_get_index_by_NID, (const X509_NAME *name, int nid, int after), (name, nid, after))
KESTU_CRYPTO(void, X509_STORE_CTX_free, (X509_STORE_CTX *context), (context))
KESTU_CRYPTO(STACK_OF(X509) *, X509_STORE_CTX_get1_chain, (const X509_STORE_CTX *context), (context))
KESTU_CRYPTO(X509 *, X509_STORE_CTX_get_current_cert, (const X509_STORE_CTX *context), (context))
KESTU_CRYPTO(int, X509_STORE_CTX_get_error, (const X509_STORE_CTX *context), (context))
KESTU_CRYPTO(int, X509_STORE_CTX_init,
             (X509_STORE_CTX *context, X509_STORE *store, X509 *target, STACK_OF(X509) *untrusted),
             (context, store, target, untrusted))
KESTU_CRYPTO(X509_STORE_CTX *, X509_STORE_CTX_new, (void), ())
KESTU_CRYPTO(void, X509_STORE_CTX_set_error, (X509_STORE_CTX *context, int error), (context, error))
KESTU_CRYPTO(int, X509_STORE_CTX_set_purpose, (X509_STORE_CTX *context, int purpose), (context, purpose))
KESTU_CRYPTO(int, X509_STORE_add_cert, (X509_STORE *store, X509 *certificate), (store, certificate))
KESTU_CRYPTO(void, X509_STORE_free, (X509_STORE *store), (store))
KESTU_CRYPTO(X509_STORE *, X509_STORE_new, (void), ())
KESTU_CRYPTO(int, X509_STORE_set_flags, (X509_STORE *store, unsigned long flags), (store, flags))
KESTU_CRYPTO(void, X509_STORE_set_verify_cb, (X509_STORE *store, X509_STORE_CTX_verify_cb callback), (store, callback))
KESTU_CRYPTO(void, X509_free, (X509 *certificate), (certificate))
KESTU_CRYPTO(X509_EXTENSION *, X509_get_ext, (const X509 *certificate, int at), (certificate, at))
KESTU_CRYPTO(int, X509_get_ext_count, (const X509 *certificate), (certificate))
KESTU_CRYPTO(X509_NAME *, X509_get_subject_name, (const X509 *certificate), (certificate))
KESTU_CRYPTO(int, X509_supported_extension, (X509_EXTENSION *extension), (extension))
KESTU_CRYPTO(int, X509_up_ref, (X509 *certificate), (certificate))
KESTU_CRYPTO(int, X509_verify_cert, (X509_STORE_CTX *context), (context))

} // extern "C"

#include "TransferError.h"

#include <QCoreApplication>

#include <curl/curl.h>

namespace kestu {

bool TransferError::isTimeout() const
{
    return m_code == CURLE_OPERATION_TIMEDOUT;
}

bool TransferError::isTls() const
{
    switch (m_code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return true;
    default:
        return false;
    }
}

QString TransferError::message() const
{
    if (isTimeout())
        return QCoreApplication::translate("TransferError", "Serveren svarede ikke i tide: %1").arg(m_detail);
    if (isTls())
        return QCoreApplication::translate("TransferError", "Den sikre forbindelse til serveren mislykkedes: %1")
            .arg(m_detail);
    switch (m_code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QCoreApplication::translate("TransferError", "Serveren kunne ikke findes: %1").arg(m_detail);
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return QCoreApplication::translate("TransferError", "Forbindelsen mislykkedes: %1").arg(m_detail);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_TOO_MANY_REDIRECTS:
        return QCoreApplication::translate("TransferError", "Adressen kan ikke hentes: %1").arg(m_detail);
    case CURLE_FILESIZE_EXCEEDED:
        return QCoreApplication::translate("TransferError", "Svaret fra serveren er for stort: %1").arg(m_detail);
    case CURLE_WRITE_ERROR:
        return QCoreApplication::translate("TransferError", "De hentede data kunne ikke gemmes: %1").arg(m_detail);
    default:
        return QCoreApplication::translate("TransferError", "Overførslen mislykkedes: %1").arg(m_detail);
    }
}

} // namespace kestu

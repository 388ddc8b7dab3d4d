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

// A sentence in the user's words; libcurl's own text stays in detail(), for the log.
QString TransferError::message() const
{
    // A failing proxy named as such: told that the server's name is unknown, a user
    // behind a proxy looks for the fault in the wrong place.
    if (!m_proxy.isEmpty()) {
        if (m_code == CURLE_COULDNT_RESOLVE_PROXY)
            return QCoreApplication::translate("TransferError", "Proxyen %1 kunne ikke findes. Tjek proxyindstillingerne.")
                .arg(m_proxy);
        if (m_proxyStatus == 407)
            return QCoreApplication::translate("TransferError", "Proxyen %1 kræver et login, som Kestu Vezuzudi ikke har.")
                .arg(m_proxy);
        if (m_proxyStatus != 0)
            return QCoreApplication::translate("TransferError", "Proxyen %1 afviste forbindelsen til serveren (svar %2).")
                .arg(m_proxy)
                .arg(m_proxyStatus);
        return QCoreApplication::translate("TransferError", "Proxyen %1 svarede ikke. Tjek proxyindstillingerne.")
            .arg(m_proxy);
    }
    if (isTimeout())
        return QCoreApplication::translate("TransferError", "Serveren svarer for langsomt. Prøv igen senere.");
    if (isTls())
        return QCoreApplication::translate("TransferError",
                                           "Serverens certifikat holder ikke, så forbindelsen er ikke sikker.");
    switch (m_code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QCoreApplication::translate("TransferError", "Proxyen kunne ikke findes. Tjek proxyindstillingerne.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QCoreApplication::translate("TransferError",
                                           "Serverens navn kunne ikke findes. Tjek forbindelsen til internettet.");
    case CURLE_COULDNT_CONNECT:
        return QCoreApplication::translate("TransferError",
                                           "Der er ingen forbindelse til serveren. Tjek forbindelsen til internettet.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return QCoreApplication::translate("TransferError", "Forbindelsen til serveren blev afbrudt. Prøv igen.");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_TOO_MANY_REDIRECTS:
        return QCoreApplication::translate("TransferError", "Serveren sender videre til en adresse, der ikke kan bruges.");
    case CURLE_FILESIZE_EXCEEDED:
        return QCoreApplication::translate("TransferError", "Svaret fra serveren er for stort.");
    case CURLE_WRITE_ERROR:
        return QCoreApplication::translate("TransferError", "Det hentede kunne ikke gemmes.");
    default:
        return QCoreApplication::translate("TransferError", "Overførslen fra serveren mislykkedes. Prøv igen.");
    }
}

} // namespace kestu

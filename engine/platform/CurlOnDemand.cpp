// libcurl loaded at its first call rather than at start: the functions the engine calls,
// each handing over to libcurl's own, which is loaded then. libcurl brings some thirty
// libraries of its own (TLS, Kerberos, LDAP, SSH, IDN) that take longer to load and
// set up than a `-status` on a local catalog takes altogether; a run that never goes on
// the network never loads them. Linked only into the executable (kestu_curl_on_demand),
// in front of libcurl, so that `--as-needed` leaves libcurl out of what starts with it.
// libcrypto comes the same way (CryptoOnDemand).
#define CURL_DISABLE_TYPECHECK
#include "CryptoLifetime.h"
#include "OnDemandLibrary.h"

#include <curl/curl.h>

#include <cstdarg>

namespace {

constexpr const char *soname = "libcurl.so.4";

void *library()
{
    static void *const handle = [] {
        // libcurl's TLS library sets libcrypto up as it loads; ours goes first.
        kestu::CryptoLifetime::skipCleanupAtExit();
        return kestu::OnDemandLibrary::open(soname);
    }();
    return handle;
}

template <typename Function>
Function real(const char *name)
{
    return kestu::OnDemandLibrary::symbol<Function>(library(), soname, name);
}

#define KESTU_CURL_REAL(name) \
    static const auto function = real<decltype(&::name)>(#name); \
    return function

} // namespace

extern "C" {

CURLcode curl_global_init(long flags) { KESTU_CURL_REAL(curl_global_init)(flags); }
CURL *curl_easy_init(void) { KESTU_CURL_REAL(curl_easy_init)(); }
void curl_easy_cleanup(CURL *handle) { KESTU_CURL_REAL(curl_easy_cleanup)(handle); }
const char *curl_easy_strerror(CURLcode code) { KESTU_CURL_REAL(curl_easy_strerror)(code); }
curl_slist *curl_slist_append(curl_slist *list, const char *text) { KESTU_CURL_REAL(curl_slist_append)(list, text); }
void curl_slist_free_all(curl_slist *list) { KESTU_CURL_REAL(curl_slist_free_all)(list); }
CURLM *curl_multi_init(void) { KESTU_CURL_REAL(curl_multi_init)(); }
CURLMcode curl_multi_add_handle(CURLM *multi, CURL *easy) { KESTU_CURL_REAL(curl_multi_add_handle)(multi, easy); }
CURLMcode curl_multi_remove_handle(CURLM *multi, CURL *easy) { KESTU_CURL_REAL(curl_multi_remove_handle)(multi, easy); }
CURLMcode curl_multi_cleanup(CURLM *multi) { KESTU_CURL_REAL(curl_multi_cleanup)(multi); }
CURLMcode curl_multi_perform(CURLM *multi, int *running) { KESTU_CURL_REAL(curl_multi_perform)(multi, running); }
CURLMsg *curl_multi_info_read(CURLM *multi, int *left) { KESTU_CURL_REAL(curl_multi_info_read)(multi, left); }
const char *curl_multi_strerror(CURLMcode code) { KESTU_CURL_REAL(curl_multi_strerror)(code); }
CURLSH *curl_share_init(void) { KESTU_CURL_REAL(curl_share_init)(); }
CURLMcode curl_multi_poll(CURLM *multi, curl_waitfd extra[], unsigned int count, int timeout, int *ready)
{
    KESTU_CURL_REAL(curl_multi_poll)(multi, extra, count, timeout, ready);
}

// The variadic two take one argument more, whose type the option's number range names.
CURLcode curl_easy_setopt(CURL *handle, CURLoption option, ...)
{
    static const auto function = real<decltype(&::curl_easy_setopt)>("curl_easy_setopt");
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = function(handle, option, va_arg(arguments, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        result = function(handle, option, va_arg(arguments, curl_off_t));
    else // objects, functions and blobs travel as pointers
        result = function(handle, option, va_arg(arguments, void *));
    va_end(arguments);
    return result;
}

CURLSHcode curl_share_setopt(CURLSH *share, CURLSHoption option, ...)
{
    static const auto function = real<decltype(&::curl_share_setopt)>("curl_share_setopt");
    va_list arguments;
    va_start(arguments, option);
    CURLSHcode result;
    if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE)
        result = function(share, option, va_arg(arguments, long));
    else // the lock functions and their data travel as pointers
        result = function(share, option, va_arg(arguments, void *));
    va_end(arguments);
    return result;
}

CURLcode curl_easy_getinfo(CURL *handle, CURLINFO info, ...)
{
    static const auto function = real<decltype(&::curl_easy_getinfo)>("curl_easy_getinfo");
    va_list arguments;
    va_start(arguments, info);
    void *out = va_arg(arguments, void *); // every kind of information is written through a pointer
    va_end(arguments);
    return function(handle, info, out);
}

} // extern "C"

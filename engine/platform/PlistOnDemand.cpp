// libplist loaded at its first call rather than at start, as CurlOnDemand does for
// libcurl: a status report reads no bundle's property list unless an app is installed,
// and the dynamic loader's work for a library at start is paid by every run. Linked
// only into the executable (kestu_on_demand), in front of libplist.
#include "OnDemandLibrary.h"

#include <plist/plist.h>

namespace {

constexpr const char *plistSoname = "libplist-2.0.so.3";

template <typename Function>
Function realPlist(const char *name)
{
    static void *const handle = kestu::OnDemandLibrary::open(plistSoname);
    return kestu::OnDemandLibrary::symbol<Function>(handle, plistSoname, name);
}

} // namespace

#define KESTU_PLIST(result, name, parameters, arguments) \
    result name parameters \
    { \
        static const auto function = realPlist<decltype(&::name)>(#name); \
        return function arguments; \
    }

extern "C" {

KESTU_PLIST(void, plist_array_append_item, (plist_t node, plist_t item), (node, item))
KESTU_PLIST(plist_t, plist_array_get_item, (plist_t node, uint32_t n), (node, n))
KESTU_PLIST(uint32_t, plist_array_get_size, (plist_t node), (node))
KESTU_PLIST(void, plist_dict_new_iter, (plist_t node, plist_dict_iter *iter), (node, iter))
KESTU_PLIST(void, plist_dict_next_item, (plist_t node, plist_dict_iter iter, char **key, plist_t *value),
    (node, iter, key, value))
KESTU_PLIST(void, plist_dict_set_item, (plist_t node, const char *key, plist_t item), (node, key, item))
KESTU_PLIST(void, plist_free, (plist_t node), (node))
KESTU_PLIST(void, plist_from_bin, (const char *data, uint32_t length, plist_t *node), (data, length, node))
KESTU_PLIST(void, plist_from_xml, (const char *data, uint32_t length, plist_t *node), (data, length, node))
KESTU_PLIST(int, plist_is_binary, (const char *data, uint32_t length), (data, length))
KESTU_PLIST(plist_type, plist_get_node_type, (plist_t node), (node))
KESTU_PLIST(void, plist_get_bool_val, (plist_t node, uint8_t *value), (node, value))
KESTU_PLIST(const char *, plist_get_data_ptr, (plist_t node, uint64_t *length), (node, length))
KESTU_PLIST(void, plist_get_date_val, (plist_t node, int32_t *seconds, int32_t *microseconds),
    (node, seconds, microseconds))
KESTU_PLIST(void, plist_get_real_val, (plist_t node, double *value), (node, value))
KESTU_PLIST(const char *, plist_get_string_ptr, (plist_t node, uint64_t *length), (node, length))
KESTU_PLIST(void, plist_get_uint_val, (plist_t node, uint64_t *value), (node, value))
KESTU_PLIST(plist_t, plist_new_array, (void), ())
KESTU_PLIST(plist_t, plist_new_dict, (void), ())
KESTU_PLIST(plist_t, plist_new_bool, (uint8_t value), (value))
KESTU_PLIST(plist_t, plist_new_data, (const char *value, uint64_t length), (value, length))
KESTU_PLIST(plist_t, plist_new_date, (int32_t seconds, int32_t microseconds), (seconds, microseconds))
KESTU_PLIST(plist_t, plist_new_real, (double value), (value))
KESTU_PLIST(plist_t, plist_new_string, (const char *value), (value))
KESTU_PLIST(plist_t, plist_new_uint, (uint64_t value), (value))
KESTU_PLIST(void, plist_to_bin, (plist_t node, char **data, uint32_t *length), (node, data, length))
KESTU_PLIST(void, plist_to_bin_free, (char *data), (data))
KESTU_PLIST(void, plist_to_xml, (plist_t node, char **data, uint32_t *length), (node, data, length))
KESTU_PLIST(void, plist_to_xml_free, (char *data), (data))

} // extern "C"

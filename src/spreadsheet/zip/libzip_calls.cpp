/*
 * Defines, from the header's list of calls, the table behind Libzip().
 */
#include "spreadsheet/zip/libzip_calls.h"

namespace tuvo::zip {

TUVO_LIBRARY_CALLS_DEFINE(LibzipCalls, Libzip, TUVO_LIBZIP_SONAME, TUVO_LIBZIP_CALLS)

}  // namespace tuvo::zip

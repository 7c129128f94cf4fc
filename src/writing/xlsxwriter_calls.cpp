/*
 * Defines Xlsxwriter() and its table from the header's list of calls.
 */
#include "writing/xlsxwriter_calls.h"

namespace tuvo::writing {

TUVO_LIBRARY_CALLS_DEFINE(XlsxwriterCalls, Xlsxwriter, TUVO_XLSXWRITER_SONAME,
                          TUVO_XLSXWRITER_CALLS)

}  // namespace tuvo::writing

/*
 * Runs the count once on the ring's thread, as its only batch, and lets Take collect the result or
 * the failure.
 */
#include "spreadsheet/xlsx/sheet_count_ahead.h"

#include <utility>
#include <vector>

namespace tuvo::xlsx {

SheetCountAhead::SheetCountAhead(std::shared_ptr<const zip::ZipPackage> package, SheetSource source,
                                 ReadPath path)
    : package_(std::move(package)),
      source_(std::move(source)),
      path_(path),
      ring_(Ring<CountedSheet>::Role::kThreadFills, std::vector<CountedSheet>(1),
            [this](CountedSheet& sheet, const std::stop_token& stop) {
              sheet = CountAndKeepRows(source_, path_, stop);
              return false;  // the one batch
            }) {}

CountedSheet SheetCountAhead::Take() {
  CountedSheet sheet = std::move(*ring_.Take());
  // The batch goes back only after its contents were moved out, since the ring may reuse it from
  // here on.
  ring_.Give();
  ring_.Take();  // raises what counting raised, else nothing more comes
  return sheet;
}

}  // namespace tuvo::xlsx

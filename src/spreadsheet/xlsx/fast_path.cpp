/*
 * Keeps one process-wide count of rereads; relaxed atomics are enough because no other data
 * depends on it.
 */
#include "spreadsheet/xlsx/fast_path.h"

#include <atomic>

namespace tuvo::xlsx {
namespace {

std::atomic<std::uint64_t> g_rereads{0};

}  // namespace

void CountReferenceReread() noexcept { g_rereads.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t ReferenceRereads() noexcept { return g_rereads.load(std::memory_order_relaxed); }

}  // namespace tuvo::xlsx

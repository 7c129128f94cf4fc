// Floors of reading a worksheet part in-process: inflating it with libzip, and
// tokenizing it with expat with no handlers and with a minimal cell handler.
// A reader cannot be faster than inflating; when it is much slower than expat
// with the cell handler, the time goes into our own code, not the XML layer.
//
// The workbook is bench/out/vat_100k.xlsx, written by `bench/run.py
// --generate-only` (or TUVO_BENCH_XLSX=FILE); without it these benchmarks are
// skipped with a message. Items are sheet rows.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef TUVO_BENCH_OUT
#define TUVO_BENCH_OUT "bench/out"
#endif

namespace {

constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";

std::string WorkbookPath() {
  if (const char* path = std::getenv("TUVO_BENCH_XLSX")) return path;
  return std::string(TUVO_BENCH_OUT) + "/vat_100k.xlsx";
}

// Streams the inflated sheet part through `consume(data, size)` in 64 KiB
// blocks. Returns an error text, empty on success.
template <typename Consume>
std::string InflateSheet(const std::string& path, Consume&& consume) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return "cannot open " + path + " (run bench/run.py --generate-only)";
  zip_file_t* part = zip_fopen(archive, kSheetPart, 0);
  if (!part) {
    zip_close(archive);
    return path + " has no " + kSheetPart;
  }
  std::vector<char> block(1 << 16);
  std::string failure;
  for (;;) {
    const zip_int64_t n = zip_fread(part, block.data(), block.size());
    if (n < 0) {
      failure = "cannot inflate " + std::string(kSheetPart) + " of " + path;
      break;
    }
    if (!consume(block.data(), static_cast<std::size_t>(n), n == 0)) {
      failure = "the XML parser stopped";
      break;
    }
    if (n == 0) break;
  }
  zip_fclose(part);
  zip_close(archive);
  return failure;
}

struct Counts {
  std::int64_t rows = 0;
  std::int64_t cells = 0;
  std::int64_t value_bytes = 0;
  bool in_value = false;
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* counts = static_cast<Counts*>(data);
  if (name[0] == 'c' && name[1] == '\0') {
    ++counts->cells;
    for (const XML_Char** a = attributes; *a; a += 2) {  // r and t, as a reader looks at them
      benchmark::DoNotOptimize(a[1][0]);
    }
  } else if (name[0] == 'v' && name[1] == '\0') {
    counts->in_value = true;
  } else if (std::strcmp(name, "row") == 0) {
    ++counts->rows;
  }
}

void XMLCALL EndElement(void* data, const XML_Char* name) {
  if (name[0] == 'v' && name[1] == '\0') static_cast<Counts*>(data)->in_value = false;
}

void XMLCALL Characters(void* data, const XML_Char* text, int length) {
  auto* counts = static_cast<Counts*>(data);
  if (counts->in_value) {
    counts->value_bytes += length;
    benchmark::DoNotOptimize(text[0]);
  }
}

void BM_InflateSheet(benchmark::State& state) {
  const std::string path = WorkbookPath();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    const std::string failure = InflateSheet(path, [&](const char* data, std::size_t n, bool) {
      benchmark::DoNotOptimize(data);
      bytes += static_cast<std::int64_t>(n);
      return true;
    });
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_InflateSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

// `handlers` false: expat with no handlers; true: the cell handler above.
void BM_ExpatSheet(benchmark::State& state) {
  const std::string path = WorkbookPath();
  const bool handlers = state.range(0) != 0;
  std::int64_t bytes = 0;
  Counts counts;
  for (auto _ : state) {
    counts = Counts{};
    bytes = 0;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (handlers) {
      XML_SetUserData(parser, &counts);
      XML_SetElementHandler(parser, StartElement, EndElement);
      XML_SetCharacterDataHandler(parser, Characters);
    }
    const std::string failure = InflateSheet(path, [&](const char* data, std::size_t n, bool last) {
      bytes += static_cast<std::int64_t>(n);
      return XML_Parse(parser, data, static_cast<int>(n), last) == XML_STATUS_OK;
    });
    XML_ParserFree(parser);
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  if (handlers) {
    state.SetItemsProcessed(state.iterations() * counts.rows);
    state.counters["cells"] = static_cast<double>(counts.cells);
  }
}
BENCHMARK(BM_ExpatSheet)
    ->ArgName("handlers")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

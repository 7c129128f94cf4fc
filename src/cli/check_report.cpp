/*
 * Receives the findings of a running check and turns them into output. Each finding is counted
 * first and then takes one way: to the JSON stream, nowhere in quiet form, into a spool file, or
 * into a group by cause and column. WriteLines later prints what the last two kept, so it belongs
 * after the check. The progress calls share a position and a flag that tells whether there is a
 * line to erase.
 */
#include "cli/check_report.h"

#include <nlohmann/json.hpp>
#include <random>
#include <system_error>

#include "cli/cli_words.h"

namespace tuvo::cli {
namespace {

// The column letters of a cell name ("AB12" -> "AB").
std::string ColumnOf(const std::string& cell) {
  // A name without anything after its letters gives "", as does an empty one. WriteLines does not
  // merge findings whose column is empty.
  std::size_t letters = 0;
  while (letters < cell.size() && cell[letters] >= 'A' && cell[letters] <= 'Z') ++letters;
  return letters < cell.size() ? cell.substr(0, letters) : std::string();
}

// `text` on one line: each line feed becomes a space.
std::string OneLine(std::string text) {
  // The spool is read back line by line, so a line feed inside a finding would split it into two
  // indented lines.
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

// Tries up to 100 random names and passes over those already taken. When none can be opened,
// is_open() stays false and the report falls back to groups. The trunc flag is needed, because in
// and out alone do not create a file.
CheckReport::Spool::Spool() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return;
  std::random_device random;
  for (int attempt = 0; attempt < 100 && !file_.is_open(); ++attempt) {
    path_ = folder / ("tuvo-check-" + std::to_string(random()) + std::to_string(random()));
    if (std::filesystem::exists(path_, error)) continue;
    file_.open(path_, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
  }
}

// Without an open file, path_ may name a file that belongs to someone else, so nothing is removed.
// Closing comes first because Windows does not remove an open file.
CheckReport::Spool::~Spool() {
  if (!file_.is_open()) return;
  file_.close();
  std::error_code error;
  std::filesystem::remove(path_, error);
}

// Works once, after the last Add: reading to the end leaves the stream in a failed state.
void CheckReport::Spool::CopyTo(std::ostream& out, const std::string& indent) {
  file_.flush();
  file_.seekg(0);
  for (std::string line; std::getline(file_, line);) out << indent << line << '\n';
}

CheckReport::CheckReport(Language language, Form form, JsonStream* json, std::ostream* progress)
    : language_(language), form_(form), json_(json), progress_(progress) {
  if (form_ == Form::kAll && json_ == nullptr) {
    spool_ = std::make_unique<Spool>();
    advice_spool_ = std::make_unique<Spool>();
    // Both spools or neither: Add and WriteLines test only spool_ and then use advice_spool_ as
    // well.
    if (!spool_->is_open() || !advice_spool_->is_open()) {
      spool_.reset();
      advice_spool_.reset();
    }
  }
}

CheckReport::~CheckReport() = default;

void CheckReport::StepProgress() {
  // Starts over once the next step would pass 10: from 8 with a step of 3 the position becomes 0,
  // not 11.
  SetProgressPosition(position_ + step_ > 10 ? 0 : position_ + step_);
}

void CheckReport::SetProgressPosition(int position) {
  position_ = position;
  if (progress_ == nullptr) return;
  // Only the drawing is held to 0 to 10; position_ keeps the value given. Position 3 draws 6
  // marks, 14 blanks and 30%.
  const int filled = position < 0 ? 0 : (position > 10 ? 10 : position);
  *progress_ << "\r[" << std::string(static_cast<std::size_t>(filled) * 2, '#')
             << std::string(static_cast<std::size_t>(10 - filled) * 2, ' ') << "] " << filled * 10
             << '%';
  progress_->flush();
  progress_drawn_ = true;
}

void CheckReport::EndProgress() {
  // The 30 blanks cover the longest line, which is 27 characters at 100%.
  if (!progress_drawn_) return;
  *progress_ << '\r' << std::string(30, ' ') << '\r';
  progress_->flush();
  progress_drawn_ = false;
}

void CheckReport::Trace(const std::string& text) {
  // Keeps the earliest entries and drops later ones.
  if (trace_.size() < kTraceKept) trace_.push_back(text);
}

// Counting comes before every early return, so problems() and advice() are right in quiet and JSON
// form too.
void CheckReport::Add(bool advice, const Warning& warning) {
  (advice ? advice_ : problems_) += 1;
  if (json_ != nullptr) {
    Json finding = Json::object();
    finding["kind"] = advice ? "advice" : "problem";
    finding["code"] = warning.code;
    // An absent cell or header becomes JSON null, not an empty string.
    finding["cell"] = warning.cell.empty() ? Json() : Json(warning.cell);
    finding["header"] = warning.header.empty() ? Json() : Json(warning.header);
    finding["text"] = warning.text;
    finding["detail"] = warning.detail;
    finding["what"] = warning.what;
    finding["remedy"] = warning.remedy;
    json_->Value(finding);
    return;
  }
  if (form_ == Form::kQuiet) return;
  const std::string line = words::FindingLine(language_, advice, OneLine(warning.detail));
  if (spool_ != nullptr) {
    (advice ? advice_spool_ : spool_)->Add(line);
    return;
  }
  const std::string column = ColumnOf(warning.cell);
  Group* group = nullptr;
  for (Group& candidate : groups_) {
    if (candidate.advice == advice && candidate.code == warning.code &&
        candidate.column == column) {
      group = &candidate;
      break;
    }
  }
  if (group == nullptr) {
    // Header, what and remedy come from the first finding of the group and stand for the later
    // ones. The count starts at 0 because the line after this block adds the first finding as
    // well.
    groups_.push_back(
        {advice, warning.code, column, warning.header, warning.what, warning.remedy, 0, {}, {}});
    group = &groups_.back();
  }
  ++group->count;
  // The lists stop growing while the count goes on: 8 findings leave a count of 8, 3 lines and 5
  // cells.
  if (group->details.size() < kSpelledOut) group->details.push_back(line);
  if (group->cells.size() < kCellsNamed && !warning.cell.empty())
    group->cells.push_back(warning.cell);
}

void CheckReport::WriteLines(std::ostream& out, const std::string& indent) const {
  if (form_ == Form::kQuiet) return;
  if (spool_ != nullptr) {
    spool_->CopyTo(out, indent);
    advice_spool_->CopyTo(out, indent);
    return;
  }
  for (const bool advice : {false, true}) {
    for (const Group& group : groups_) {
      if (group.advice != advice) continue;
      const auto count = static_cast<std::int64_t>(group.details.size());
      // Small groups are spelled out, and so are those without a column or a description to build
      // a grouped line from. For 7 findings of no cell, that prints 3 lines and a note of 4 more.
      if (group.count <= static_cast<std::int64_t>(kSpelledOut) || group.column.empty() ||
          group.what.empty()) {
        for (const std::string& line : group.details) out << indent << line << '\n';
        if (group.count > count) {
          out << indent << words::MoreOfTheSame(language_, group.count - count) << '\n';
        }
        continue;
      }
      std::string cells;
      for (const std::string& cell : group.cells) {
        if (!cells.empty()) cells += words::CellSeparator(language_);
        cells += cell;
      }
      // The comparison with the number of cells tells GroupLine whether the list is incomplete: 8
      // findings with 5 cells named gives true.
      out << indent
          << words::GroupLine(
                 language_, advice, group.column, group.header, group.count, group.what, cells,
                 group.count > static_cast<std::int64_t>(group.cells.size()), group.remedy)
          << '\n';
    }
  }
}

}  // namespace tuvo::cli

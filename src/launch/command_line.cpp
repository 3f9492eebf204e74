/*
 * Splits a resolution text into items and puts the game's command line together. SplitResolution
 * makes the list that ListItem reads with a bounds check, while the text from BuildRunParams goes
 * between the game path and the tail in AssembleCommandLine.
 */
#include "launch/command_line.h"

#include "launch/error.h"
#include "launch/locations.h"
#include "launch/product.h"

namespace launch {

ListIndexError::ListIndexError(int index)
    : LaunchError("List index (" + std::to_string(index) + ") out of bounds"), index_(index) {}

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::vector<std::string> SplitResolution(std::string_view text) {
  std::vector<std::string> items;
  const std::size_t n = text.size();
  std::size_t pos = 0;
  // Each round after the first skips at most one x, so a second x in a row leaves an empty item. A
  // leading x is not skipped in the first round: x1080 gives an empty item, then 1080.
  for (bool first = true; pos < n; first = false) {
    if (!first && text[pos] == 'x') ++pos;
    while (pos < n && IsBlank(text[pos])) ++pos;
    if (pos == n) {
      // Reached after the first round only when an x ended the text: 1920x gives 1920 and an empty
      // item.
      if (!first) items.emplace_back();
    } else if (text[pos] == '"') {
      std::string item;
      for (++pos; pos < n; ++pos) {
        if (text[pos] != '"') {
          item += text[pos];
        } else if (pos + 1 < n && text[pos + 1] == '"') {
          item += '"';
          ++pos;
        } else {
          // Text directly after the closing quote starts a new item.
          ++pos;
          break;
        }
      }
      items.push_back(std::move(item));
    } else {
      const std::size_t start = pos;
      while (pos < n && !IsBlank(text[pos]) && text[pos] != 'x') ++pos;
      items.emplace_back(text.substr(start, pos - start));
    }
    while (pos < n && IsBlank(text[pos])) ++pos;
  }
  return items;
}

const std::string& ListItem(const std::vector<std::string>& items, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) throw ListIndexError(index);
  // The reference points into the caller's list and is valid only while that element stays in
  // place.
  return items[static_cast<std::size_t>(index)];
}

std::string BuildRunParams(std::string_view width, std::string_view height, std::string_view fps,
                           std::string_view language, std::string_view run_flags) {
  std::string params;
  params.append(" -width ").append(width);
  params.append(" -height ").append(height);
  params.append(" -").append(fps);
  params.append(" -language ").append(language);
  params.append(run_flags);
  return params;
}

std::string AssembleCommandLine(std::string_view exe_dir, std::string_view run_params,
                                std::string_view cmd_tail) {
  std::string line(exe_dir);
  // The folder must bring its own trailing separator, since the file name follows directly.
  line.append(kGameFileName).append(run_params).append(" ").append(cmd_tail);
  return line;
}

}  // namespace launch

// Tagged entries from arbitrary rows: reading never fails on any bytes, the separator is the last
// one, and a composed entry reads back as its parts.
#include "catalogue/tagged_entry.h"
#include "catalogue/string_list.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cstdint>
#include <string>

using namespace ravnel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string separators[] = {std::string(kFileTag), std::string(kFolderTag), "?", ""};
  const std::string& separator = input.PickValueInArray(separators);
  const int arrival = input.ConsumeIntegralInRange<int>(0, StringList::kMaxRows + 2);
  const std::string row = input.ConsumeRemainingBytesAsString();

  if (const auto entry = readTagged(row, separator)) {
    FUZZ_CHECK(!separator.empty());
    FUZZ_CHECK(std::string(entry->name) + separator + std::string(entry->arrival) == row);
    FUZZ_CHECK(entry->arrival.find(separator) == std::string_view::npos);
  } else {
    FUZZ_CHECK(separator.empty() || row.find(separator) == std::string::npos);
  }

  if (const auto value = arrivalValue(row)) {
    FUZZ_CHECK(*value >= 1 && *value <= StringList::kMaxRows);
    int parsed = 0;
    const auto [end, error] = std::from_chars(row.data(), row.data() + row.size(), parsed);
    FUZZ_CHECK(error == std::errc{} && end == row.data() + row.size() && parsed == *value);
  }

  if (separator.empty()) return 0;
  // The name may itself hold the separator, even end in part of it; the number never does.
  const std::string composed = composeTagged(row, separator, arrival);
  const auto back = readTagged(composed, separator);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(back->name == row);
  FUZZ_CHECK(back->arrival == std::to_string(arrival));
  FUZZ_CHECK(arrivalValue(back->arrival) ==
             (arrival >= 1 && arrival <= StringList::kMaxRows ? std::optional<int>(arrival) : std::nullopt));
  return 0;
}

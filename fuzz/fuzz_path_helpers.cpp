// The path helpers and the case functions beneath them on arbitrary bytes.
#include "text/paths.h"
#include "text/letter_case.h"
#include "catalogue/walk.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

using namespace ravnel;

// The first string ends at its length limit or at a backslash followed by another character; the
// rest becomes name, so both may hold separators.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string folder = input.ConsumeRandomLengthString(256);
  const std::string name = input.ConsumeRemainingBytesAsString();
  constexpr char sep = kPathSeparator;

  const std::string trimmed = withoutTrailingSeparator(folder);
  FUZZ_CHECK(folder.compare(0, trimmed.size(), trimmed) == 0);
  // Only an empty folder may trim to nothing, so a lone separator has to survive; the next check
  // exempts length 1 for that reason.
  FUZZ_CHECK(trimmed.empty() == folder.empty());
  FUZZ_CHECK(trimmed.size() <= 1 || trimmed.back() != sep);
  FUZZ_CHECK(withoutTrailingSeparator(trimmed) == trimmed);

  const std::string last = lastComponent(folder);
  FUZZ_CHECK(last == std::string(1, sep) || last.find(sep) == std::string::npos);
  // The size test comes first because the unsigned subtraction would wrap for a longer last, and
  // compare would throw on that position.
  FUZZ_CHECK(trimmed.size() >= last.size() && trimmed.compare(trimmed.size() - last.size(), last.size(), last) == 0);
  const std::string label = folderLabel(folder);
  FUZZ_CHECK(label.empty() == last.empty());

  const std::string joined = joinPath(folder, name);
  FUZZ_CHECK(joined.compare(0, folder.size(), folder) == 0);
  FUZZ_CHECK(joined.size() >= name.size() && joined.compare(joined.size() - name.size(), name.size(), name) == 0);
  // A name holding a separator is left out, since lastComponent would return only a part of it.
  if (!folder.empty() && !name.empty() && name.find(sep) == std::string::npos)
    FUZZ_CHECK(lastComponent(joined) == name);
  // Calling back() needs a non-empty string, so the prefix must hold a separator even for an empty
  // folder.
  FUZZ_CHECK(folderPrefix(folder, sep).back() == sep);

  // Case functions: bytes that are not UTF-8 survive, and the order is a consistent one.
  const std::string lower = lowerCase(name);
  FUZZ_CHECK(lowerCase(lower) == lower);
  FUZZ_CHECK(compareIgnoringCase(name, name) == 0);
  FUZZ_CHECK(equalIgnoringCase(name, lower) == (compareIgnoringCase(name, lower) == 0));
  const int ab = compareIgnoringCase(folder, name);
  const int ba = compareIgnoringCase(name, folder);
  // Only the signs have to mirror each other: 3 one way and -1 the other would pass.
  FUZZ_CHECK((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));
  FUZZ_CHECK(startsWithIgnoringCase(name, ""));
  FUZZ_CHECK(upperCase(name).empty() == name.empty());
  return 0;
}

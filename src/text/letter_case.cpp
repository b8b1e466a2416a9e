#include "text/letter_case.h"

#include <unicode/ucasemap.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace ravnel {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

using CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

struct CaseMapDeleter {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

const UCaseMap* rootCaseMap() {
  // Root locale: the same result whatever the user's language; one map per thread keeps ICU's
  // internal state unshared between the walk thread and the window's thread.
  thread_local std::unique_ptr<UCaseMap, CaseMapDeleter> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<UCaseMap, CaseMapDeleter>(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
  }();
  return map.get();
}

void appendMapped(std::string& out, std::string_view valid, CaseFunction function) {
  if (valid.empty()) return;
  const std::size_t start = out.size();
  int32_t capacity = static_cast<int32_t>(valid.size()) * 3 + 8;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(start + static_cast<std::size_t>(capacity));
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = function(rootCaseMap(), out.data() + start, capacity, valid.data(),
                                    static_cast<int32_t>(valid.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      capacity = length;
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(start + static_cast<std::size_t>(length));
    return;
  }
  out.resize(start);
  out.append(valid);  // ICU refused: keep the text as it was rather than lose it
}

// Maps the valid UTF-8 runs of text through ICU and copies every ill-formed byte as it is. Replaces
// out's contents, reusing its buffer.
void mapCase(std::string_view text, CaseFunction function, char (*ascii)(char), std::string& out) {
  out.clear();
  if (isAscii(text)) {
    out.resize(text.size());
    std::transform(text.begin(), text.end(), out.begin(), ascii);
    return;
  }
  out.reserve(text.size() + 8);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t runStart = 0;
  int32_t i = 0;
  while (i < length) {
    const int32_t before = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      appendMapped(out, text.substr(static_cast<std::size_t>(runStart), static_cast<std::size_t>(before - runStart)),
                   function);
      out.append(text.substr(static_cast<std::size_t>(before), static_cast<std::size_t>(i - before)));
      runStart = i;
    }
  }
  appendMapped(out, text.substr(static_cast<std::size_t>(runStart)), function);
}

std::string mapCase(std::string_view text, CaseFunction function, char (*ascii)(char)) {
  std::string out;
  mapCase(text, function, ascii, out);
  return out;
}

}  // namespace

std::string lowerCase(std::string_view text) { return mapCase(text, ucasemap_utf8ToLower, asciiLower); }
std::string upperCase(std::string_view text) { return mapCase(text, ucasemap_utf8ToUpper, asciiUpper); }
std::string foldCase(std::string_view text) { return mapCase(text, ucasemap_utf8FoldCase, asciiLower); }
void lowerCaseInto(std::string_view text, std::string& out) { mapCase(text, ucasemap_utf8ToLower, asciiLower, out); }
void foldCaseInto(std::string_view text, std::string& out) { mapCase(text, ucasemap_utf8FoldCase, asciiLower, out); }

int compareIgnoringCase(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const auto ca = static_cast<unsigned char>(asciiLower(a[i]));
      const auto cb = static_cast<unsigned char>(asciiLower(b[i]));
      if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }
  return foldCase(a).compare(foldCase(b));
}

bool equalIgnoringCase(std::string_view a, std::string_view b) { return compareIgnoringCase(a, b) == 0; }

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (isAscii(text) && isAscii(prefix)) {
    if (prefix.size() > text.size()) return false;
    return compareIgnoringCase(text.substr(0, prefix.size()), prefix) == 0;
  }
  return foldCase(text).starts_with(foldCase(prefix));
}

bool isValidUtf8(std::string_view text) {
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &error);
  return error != U_INVALID_CHAR_FOUND && error != U_ILLEGAL_CHAR_FOUND;
}

}  // namespace ravnel

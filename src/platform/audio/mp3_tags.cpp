#include "platform/audio/mp3_tags.h"

#include <mpg123.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

namespace ravnel {
namespace {

struct HandleCloser {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleCloser>;

// The text of an ID3v2 field; a field may hold several values separated by NUL bytes.
std::vector<std::string> values(const mpg123_string* field) {
  std::vector<std::string> out;
  if (!field || !field->p || field->fill == 0) return out;
  std::string_view text(field->p, field->fill - 1);  // fill counts the closing NUL
  while (!text.empty()) {
    const std::size_t end = text.find('\0');
    const std::string_view value = text.substr(0, end);
    if (!value.empty()) out.emplace_back(value);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

std::string first(const mpg123_string* field) {
  std::vector<std::string> all = values(field);
  return all.empty() ? std::string() : std::move(all.front());
}

// An ID3v1 field: up to 30 bytes, padded with NULs or blanks, in no stated encoding.
std::string v1Text(const char* field, std::size_t size) {
  std::size_t length = 0;
  while (length < size && field[length] != '\0') ++length;
  while (length > 0 && field[length - 1] == ' ') --length;
  if (length == 0) return {};
  // libmpg123's ICY decoding: UTF-8 when the bytes are valid UTF-8, else Windows-1252 (which has
  // Latin-1's letters), so the result is always valid UTF-8.
  const std::string bytes(field, length);
  char* converted = mpg123_icy2utf8(bytes.c_str());
  std::string out = converted ? std::string(converted) : std::string();
  std::free(converted);  // NOLINT(cppcoreguidelines-no-malloc): allocated by libmpg123 with malloc
  return out;
}

}  // namespace

std::optional<Mp3Tags> readMp3Tags(const std::string& path, GuardedFile::GiveUp giveUp) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { mpg123_init(); });
  GuardedFile file(path, std::move(giveUp));
  if (!file.isOpen()) return std::nullopt;
  Handle handle(mpg123_new(nullptr, nullptr));  // closed before the file goes
  if (!handle) return std::nullopt;
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_PICTURE, 0.0);
  mpg123_replace_reader_handle(handle.get(), &GuardedFile::readHook, &GuardedFile::seekHook, nullptr);
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_open_handle(handle.get(), &file) != MPG123_OK ||
      mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
    return std::nullopt;
  Mp3Tags tags;
  // ID3v2 is at the start and read with the first frame; the scan that follows reads to the end,
  // where ID3v1 is.
  mpg123_id3v1* v1 = nullptr;
  mpg123_id3v2* v2 = nullptr;
  if ((mpg123_meta_check(handle.get()) & MPG123_ID3) && mpg123_id3(handle.get(), &v1, &v2) == MPG123_OK && v2) {
    tags.title = first(v2->title);
    tags.artists = values(v2->artist);
    tags.album = first(v2->album);
  }
  if (mpg123_scan(handle.get()) == MPG123_OK) {
    const off_t samples = mpg123_length(handle.get());
    if (samples > 0) tags.lengthSeconds = static_cast<double>(samples) / static_cast<double>(rate);
  }
  v1 = nullptr;
  v2 = nullptr;
  if ((mpg123_meta_check(handle.get()) & MPG123_ID3) && mpg123_id3(handle.get(), &v1, &v2) == MPG123_OK && v1) {
    if (tags.title.empty()) tags.title = v1Text(v1->title, sizeof v1->title);
    if (tags.artists.empty())
      if (std::string artist = v1Text(v1->artist, sizeof v1->artist); !artist.empty())
        tags.artists.push_back(std::move(artist));
    if (tags.album.empty()) tags.album = v1Text(v1->album, sizeof v1->album);
  }
  return tags;
}

}  // namespace ravnel

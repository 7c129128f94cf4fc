#include "support/zip_rewrite.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "support/scratch_dir.h"

namespace tuvo::testing {
namespace {

// An archive changed in memory and written back whole (on Windows libzip
// cannot put its new file in the place of the one it holds open).
struct Change {
  zip_t* archive;
  zip_source_t* source;  // the archive's bytes, kept past zip_close
};

// An unreadable file makes value() throw std::bad_optional_access before anything is allocated.
Change OpenForChange(const std::string& path) {
  const std::string bytes = ReadWholeFile(path).value();
  // An empty file still asks for 1 byte, because malloc(0) may return null and would look like a
  // lack of memory.
  void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, bytes.data(), bytes.size());
  zip_error_t error;
  zip_error_init(&error);
  // The 1 hands the buffer to libzip, which releases it with free, so it has to come from malloc.
  // If the call fails, the buffer is still ours to free.
  zip_source_t* source = zip_source_buffer_create(copy, bytes.size(), 1, &error);
  if (source == nullptr) {
    std::free(copy);
    throw std::runtime_error("libzip cannot take the bytes of " + path);
  }
  // The archive consumes one reference when it is closed or discarded; this second one keeps the
  // source alive so that Commit can read the result.
  zip_source_keep(source);
  zip_t* archive = zip_open_from_source(source, 0, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    // A failed open takes no reference, so both are released here: the one from creation and the
    // one from zip_source_keep.
    zip_source_free(source);
    zip_source_free(source);
    throw std::runtime_error("libzip cannot open " + path);
  }
  return {archive, source};
}

// Discarding drops the edits and the archive's reference; the second call drops the kept one.
void Abandon(Change& change) {
  zip_discard(change.archive);
  zip_source_free(change.source);
}

void Commit(Change& change, const std::string& path) {
  if (zip_close(change.archive) != 0) {
    // A failed zip_close leaves the archive open. Its message is copied first because Abandon
    // frees the archive that holds it.
    std::string message = zip_strerror(change.archive);
    Abandon(change);
    throw std::runtime_error("libzip cannot write " + path + ": " + message);
  }
  std::string bytes;
  // After a successful close the source holds the new archive, which is read back in pieces of up
  // to 64 KiB.
  if (zip_source_open(change.source) == 0) {
    char buffer[65536];
    zip_int64_t n;
    while ((n = zip_source_read(change.source, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    zip_source_close(change.source);
  }
  zip_source_free(change.source);
  WriteWholeFile(path, bytes);
}

}  // namespace

std::string ReadZipPart(const std::string& path, const std::string& part) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) throw std::runtime_error("libzip cannot open " + path);
  zip_file_t* file = zip_fopen(archive, part.c_str(), 0);
  if (file == nullptr) {
    zip_discard(archive);
    throw std::runtime_error(path + " has no part " + part);
  }
  std::string content;
  char buffer[8192];
  zip_int64_t n;
  while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
    content.append(buffer, static_cast<std::size_t>(n));
  zip_fclose(file);
  zip_discard(archive);
  // The loop ends with 0 at the end of the part and a negative value on error. Testing it only now
  // lets both cases release the file and the archive first.
  if (n < 0) throw std::runtime_error("libzip cannot read " + part + " of " + path);
  return content;
}

void WriteZipPart(const std::string& path, const std::string& part, std::string_view content,
                  bool compress) {
  Change change = OpenForChange(path);
  zip_t* archive = change.archive;
  void* copy = std::malloc(content.size() == 0 ? 1 : content.size());
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, content.data(), content.size());
  zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
  if (source == nullptr) {
    std::free(copy);
    Abandon(change);
    throw std::runtime_error("libzip cannot take the new content of " + part);
  }
  // With the overwrite flag an entry of the same name is replaced, and otherwise a new one is
  // added. On success the archive owns `source`; on failure it must be freed here, before the
  // archive is abandoned.
  const zip_int64_t index = zip_file_add(archive, part.c_str(), source, ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    Abandon(change);
    throw std::runtime_error("libzip cannot replace " + part + " in " + path);
  }
  // From here on `source` belongs to the archive, so Abandon alone releases it.
  if (!compress &&
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
    Abandon(change);
    throw std::runtime_error("libzip cannot store " + part + " uncompressed");
  }
  Commit(change, path);
}

void RewriteZipPart(const std::string& path, const std::string& part,
                    const std::function<std::string(std::string)>& change) {
  // The part is read and the archive closed before the write opens it again, so an exception from
  // `change` leaves the file untouched. The default for `compress` applies: a part that was stored
  // comes back deflated.
  WriteZipPart(path, part, change(ReadZipPart(path, part)));
}

void ReplaceInZipPart(const std::string& path, const std::string& part, std::string_view from,
                      std::string_view to) {
  RewriteZipPart(path, part, [&](std::string content) {
    const std::size_t at = content.find(from);
    // Throwing here stops the write, so a text that is not found cannot pass for a successful
    // change. An empty `from` is found at 0 and puts `to` in front of the content.
    if (at == std::string::npos) {
      throw std::runtime_error("\"" + std::string(from) + "\" does not occur in " + part);
    }
    content.replace(at, from.size(), to);
    return content;
  });
}

void RemoveZipPart(const std::string& path, const std::string& part) {
  Change change = OpenForChange(path);
  zip_t* archive = change.archive;
  const zip_int64_t index = zip_name_locate(archive, part.c_str(), 0);
  // A missing part gives a negative index; testing it first keeps that value from being cast to a
  // huge unsigned one.
  if (index < 0 || zip_delete(archive, static_cast<zip_uint64_t>(index)) != 0) {
    Abandon(change);
    throw std::runtime_error(path + " has no part " + part + " to remove");
  }
  Commit(change, path);
}

void RenameZipPart(const std::string& path, const std::string& part, const std::string& new_name) {
  Change change = OpenForChange(path);
  zip_t* archive = change.archive;
  const zip_int64_t index = zip_name_locate(archive, part.c_str(), 0);
  // The rename also fails when another entry already has the new name. The part's content is not
  // changed.
  if (index < 0 ||
      zip_file_rename(archive, static_cast<zip_uint64_t>(index), new_name.c_str(), 0) != 0) {
    Abandon(change);
    throw std::runtime_error(path + ": cannot rename " + part + " to " + new_name);
  }
  Commit(change, path);
}

void WriteOdsActiveTable(const std::string& path, const std::string& table) {
  WriteZipPart(
      path, "settings.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-settings "
      "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"><office:settings>"
      "<config:config-item-set "
      "config:name=\"ooo:view-settings\"><config:config-item-map-indexed "
      "config:name=\"Views\"><config:config-item-map-entry><config:config-item "
      "config:name=\"ViewId\" "
      "config:type=\"string\">view1</config:config-item><config:config-item "
      "config:name=\"ActiveTable\" config:type=\"string\">" +
          table +
          "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
          "</config:config-item-set></office:settings></office:document-settings>");
}

}  // namespace tuvo::testing

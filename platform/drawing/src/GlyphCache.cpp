/*
 * Keeps one in-memory table of rendered faces, keyed by path, face index and size, and mirrors it
 * to a single file in the cache folder. Recalling and remembering both start at ReadStoreOnce,
 * which loads that file at first use or after the configured folder has changed. A recall copies
 * an entry out only when the face file's present stamp equals the stored one; remembering merges
 * the given faces into the table and rewrites the file whole. The records carry no field tags, so
 * WriteFace must match ReadFace and ReadGlyph in order and width.
 */
#include "platform/drawing/src/GlyphCache.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/core/src/UserFiles.h"
#include "platform/DeviceConfig.h"
#include "platform/drawing/src/CacheRecords.h"
#include "platform/drawing/src/FontFace.h"
#include "platform/UserFolders.h"

namespace {

constexpr const char* CacheFileName = "glyphs.cache";
// Far beyond what a face of the calculator draws; a larger count is a broken file.
constexpr uint32_t MostEntries = 1 << 16;
// Bounds one glyph's width times rows, which is also its bytes of coverage: 1,048,576, or 1024 x
// 1024.
constexpr uint32_t MostCoverage = 1 << 20;
constexpr size_t MostBytes = size_t(16) << 20;

// The face file as it was when its glyphs were rendered.
struct FileStamp {
  int64_t size = 0, seconds = 0, nanoseconds = 0;
  uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};

bool StampOf(const std::string& path, FileStamp* stamp) {
  struct stat st {};
  // stat follows symbolic links, so the stamp is that of the file the path leads to.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *stamp = {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec),
            uint64_t(st.st_ino)};
  return true;
}

struct Remembered {
  FileStamp stamp;
  int ascent = 0, height = 0;
  std::unordered_map<char32_t, FT_UInt> indexes;
  std::unordered_map<FT_UInt, Glyph> glyphs;
};
using Key = std::tuple<std::string, int, int>;  // path, face index, size

struct Store {
  // Set even when nothing usable was found, so a missing or broken file is not tried again at each
  // recall.
  bool read = false;
  std::string folder;
  std::map<Key, Remembered> faces;
};

// Allocated once and not freed, so the table outlives every static destructor that might still use
// it.
Store& TheStore() {
  static Store* store = new Store;
  return *store;
}

// The program's name keeps apart the caches of two programs sharing a folder.
std::string Header() { return DeviceConfiguration().names.program + " glyphs 1\n"; }

void WriteFace(CacheWriter& w, const Key& key, const Remembered& face) {
  const auto& [path, index, size] = key;
  w.U32(uint32_t(path.size()));
  w.Bytes(path.data(), path.size());
  w.U32(uint32_t(index));
  w.U32(uint32_t(size));
  w.I64(face.stamp.size);
  w.I64(face.stamp.seconds);
  w.I64(face.stamp.nanoseconds);
  w.I64(int64_t(face.stamp.inode));
  w.U32(uint32_t(face.ascent));
  w.U32(uint32_t(face.height));
  w.U32(uint32_t(face.indexes.size()));
  for (const auto& [c, glyph] : face.indexes) {
    w.U32(uint32_t(c));
    w.U32(uint32_t(glyph));
  }
  w.U32(uint32_t(face.glyphs.size()));
  for (const auto& [glyphIndex, glyph] : face.glyphs) {
    w.U32(uint32_t(glyphIndex));
    w.U32(uint32_t(glyph.left));
    w.U32(uint32_t(glyph.top));
    w.U32(uint32_t(glyph.width));
    w.U32(uint32_t(glyph.rows));
    w.I64(int64_t(glyph.advance));
    // No length is written: the reader takes width * rows bytes, so coverage must hold exactly
    // that many or every later field shifts.
    w.Bytes(glyph.coverage.data(), glyph.coverage.size());
  }
}

bool ReadGlyph(CacheReader& r, FT_UInt* index, Glyph* glyph) {
  uint32_t glyphIndex = 0, width = 0, rows = 0;
  int32_t left = 0, top = 0;
  int64_t advance = 0;
  std::string_view coverage;
  // The order matters: the product is checked before any coverage is asked for. A glyph of 2000 x
  // 600 needs 1,200,000 bytes, more than MostCoverage, and is refused.
  if (!r.U32(&glyphIndex) || !r.I32(&left) || !r.I32(&top) || !r.U32(&width) || !r.U32(&rows) ||
      !r.I64(&advance) || width > MostCoverage || rows > MostCoverage ||
      uint64_t(width) * rows > MostCoverage || !r.Bytes(size_t(width) * rows, &coverage))
    return false;
  *index = glyphIndex;
  glyph->left = left;
  glyph->top = top;
  glyph->width = int(width);
  glyph->rows = int(rows);
  glyph->advance = FT_Pos(advance);
  glyph->coverage.assign(coverage.begin(), coverage.end());
  return true;
}

bool ReadFace(CacheReader& r, Key* key, Remembered* face) {
  uint32_t pathLength = 0, index = 0, size = 0, ascent = 0, height = 0, indexes = 0, glyphs = 0;
  std::string_view path;
  int64_t inode = 0;
  if (!r.U32(&pathLength) || pathLength > 4096 || !r.Bytes(pathLength, &path) || !r.U32(&index) ||
      !r.U32(&size) || !r.I64(&face->stamp.size) || !r.I64(&face->stamp.seconds) ||
      !r.I64(&face->stamp.nanoseconds) || !r.I64(&inode) || !r.U32(&ascent) || !r.U32(&height) ||
      !r.U32(&indexes) || indexes > MostEntries)
    return false;
  face->stamp.inode = uint64_t(inode);
  // Undoes the cast to unsigned in WriteFace, so a negative value survives: -2 is stored as
  // 0xFFFFFFFE and comes back as -2.
  face->ascent = int32_t(ascent);
  face->height = int32_t(height);
  for (uint32_t i = 0; i < indexes; ++i) {
    uint32_t c = 0, glyph = 0;
    if (!r.U32(&c) || !r.U32(&glyph)) return false;
    face->indexes[char32_t(c)] = glyph;
  }
  if (!r.U32(&glyphs) || glyphs > MostEntries) return false;
  for (uint32_t i = 0; i < glyphs; ++i) {
    FT_UInt glyphIndex = 0;
    Glyph glyph;
    if (!ReadGlyph(r, &glyphIndex, &glyph)) return false;
    face->glyphs[glyphIndex] = std::move(glyph);
  }
  *key = Key{std::string(path), int(int32_t(index)), int(int32_t(size))};
  return true;
}

// A file broken anywhere is passed over whole.
void ReadStore(Store& store) {
  // Starts from an empty store already marked read; each early return below therefore leaves a
  // valid store without faces.
  store = Store{};
  store.read = true;
  store.folder = DeviceConfiguration().cacheFolder;
  std::string text;
  if (store.folder.empty() || !ReadTextFile(store.folder + "/" + CacheFileName, &text, MostBytes))
    return;
  const std::string header = Header();
  if (text.compare(0, header.size(), header) != 0) return;
  CacheReader r(std::string_view(text).substr(header.size()));
  // Filled apart from the store, so a failure in the last record does not leave the earlier ones
  // in use.
  std::map<Key, Remembered> faces;
  while (!r.Done()) {
    Key key;
    Remembered face;
    if (!ReadFace(r, &key, &face)) return;
    faces[key] = std::move(face);
  }
  store.faces = std::move(faces);
}

Store& ReadStoreOnce() {
  Store& store = TheStore();
  // A changed cache folder drops the faces in memory and reads the new folder's file.
  if (!store.read || store.folder != DeviceConfiguration().cacheFolder) ReadStore(store);
  return store;
}

}  // namespace

bool RecallGlyphs(Face& face) {
  Store& store = ReadStoreOnce();
  auto it = store.faces.find(Key{face.file.path, face.file.index, face.size});
  FileStamp now;
  if (it == store.faces.end() || !StampOf(face.file.path, &now) || !(now == it->second.stamp))
    return false;
  face.ascent = it->second.ascent;
  face.height = it->second.height;
  face.indexes = it->second.indexes;
  face.glyphs = it->second.glyphs;
  return true;
}

void RememberGlyphs(const std::vector<const Face*>& faces) {
  Store& store = ReadStoreOnce();
  if (store.folder.empty()) return;
  for (const Face* face : faces) {
    Remembered remembered;
    // A face whose file cannot be stamped is skipped; an entry already held for it stays.
    if (!StampOf(face->file.path, &remembered.stamp)) continue;
    remembered.ascent = face->ascent;
    remembered.height = face->height;
    remembered.indexes = face->indexes;
    remembered.glyphs = face->glyphs;
    // Replaces the whole entry rather than merging its glyphs, so the face must still hold what it
    // recalled.
    store.faces[Key{face->file.path, face->file.index, face->size}] = std::move(remembered);
  }
  CacheWriter w;
  w.Bytes(Header().data(), Header().size());
  for (const auto& [key, face] : store.faces) WriteFace(w, key, face);
  if (MakePrivateFolders(store.folder)) ReplaceTextFile(store.folder + "/" + CacheFileName, w.out);
}

void ForgetRememberedGlyphs() { TheStore() = Store{}; }

#include "document/document_buffer.h"

#include <algorithm>
#include <cstring>

#include "document/command_line.h"

namespace tyld::document {
namespace {

// Big reads go this many bytes at a time.
constexpr Offset kReadPiece = Offset{16} << 20;

// A fresh block of `size` bytes, zero from the allocator; false when it cannot be had.
bool FreshBlock(ByteBlock& block, Offset size) {
  ByteBlock fresh;
  try {
    fresh.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  block.swap(fresh);
  return true;
}

std::string PastePath(std::string_view workDir) {
  std::string path(workDir);
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
  return path + kPasteName;
}

}  // namespace

DocumentBuffer::DocumentBuffer() = default;
DocumentBuffer::~DocumentBuffer() = default;

BufferMessage MessageFor(BufferError e) {
  switch (e) {
    case BufferError::None: return {};
    case BufferError::AllocateFailed: return {"メモリの割り当てに失敗しました。", "確認要求"};
    case BufferError::ReallocateFailed: return {"メモリの再割り当てに失敗しました。", "確認要求"};
  }
  return {};
}

std::string PrintedName(const StartupState& start, const DocumentBuffer& doc) {
  return start.StartMode != 0 && doc.FullPath() == start.DfPath ? start.PrintName : doc.Name();
}

const platform::FileIdentity* DocumentBuffer::LoadedIdentity() const {
  return file_ != nullptr ? &file_->Identity() : nullptr;
}

bool DocumentBuffer::SourceUnchanged() const {
  if (file_ == nullptr) return true;
  // A save that wrote the file itself (in place) moved its time; it noted the file it left.
  const platform::FileIdentity& opened = file_->Identity();
  const platform::FileIdentity& expected =
      loadedFile_ && platform::SameFile(*loadedFile_, opened) ? *loadedFile_ : opened;
  platform::FileIdentity now;
  return file_->Current(now) && now.size == expected.size && now.modifiedNs == expected.modifiedNs;
}

namespace {

// The data's bytes as the source has them, then the shown 0x1A and the edits on top.
Offset ReadEdited(const ByteSource* source, Offset length, Offset shownNulAt,
                  const std::map<Offset, std::uint8_t>& overlay, Offset offset, std::span<std::uint8_t> out) {
  if (offset < 0 || source == nullptr) return offset < 0 ? -1 : 0;
  if (offset >= length) return 0;
  out = out.first(static_cast<std::size_t>(std::min<Offset>(static_cast<Offset>(out.size()), length - offset)));
  const Offset got = source->ReadAt(offset, out);
  if (got <= 0) return got;
  const Offset end = offset + got;
  if (shownNulAt >= offset && shownNulAt < end) out[static_cast<std::size_t>(shownNulAt - offset)] = 0x1A;
  for (auto it = overlay.lower_bound(offset); it != overlay.end() && it->first < end; ++it)
    out[static_cast<std::size_t>(it->first - offset)] = it->second;
  return got;
}

// The source's next data, but never past an edited byte or the shown 0x1A: those need not
// read 0.
Offset NextDataEdited(const ByteSource* source, Offset length, Offset shownNulAt,
                      const std::map<Offset, std::uint8_t>& overlay, Offset offset) {
  offset = std::max<Offset>(offset, 0);
  if (source == nullptr || offset >= length) return std::max(offset, length);
  Offset next = std::min(source->NextData(offset), length);
  if (shownNulAt >= offset) next = std::min(next, shownNulAt);
  if (const auto it = overlay.lower_bound(offset); it != overlay.end()) next = std::min(next, it->first);
  return std::max(next, offset);
}

}  // namespace

Offset DocumentBuffer::Read(Offset offset, std::span<std::uint8_t> out) const {
  return ReadEdited(source_.get(), length_, shownNulAt_, overlay_, offset, out);
}

Offset DocumentBuffer::NextData(Offset offset) const {
  return NextDataEdited(source_.get(), length_, shownNulAt_, overlay_, offset);
}

DocumentBuffer::Snapshot DocumentBuffer::TakeSnapshot() const {
  Snapshot s;
  s.source_ = source_;
  s.length_ = source_ != nullptr ? length_ : 0;
  s.shownNulAt_ = shownNulAt_;
  s.overlay_ = overlay_;
  return s;
}

Offset DocumentBuffer::Snapshot::Read(Offset offset, std::span<std::uint8_t> out) const {
  return ReadEdited(source_.get(), length_, shownNulAt_, overlay_, offset, out);
}

Offset DocumentBuffer::Snapshot::NextData(Offset offset) const {
  return NextDataEdited(source_.get(), length_, shownNulAt_, overlay_, offset);
}

std::vector<std::uint8_t> DocumentBuffer::ReadRange(Offset offset, Offset count) const {
  const Offset n = std::clamp<Offset>(std::min(count, length_ - offset), 0, length_);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  const Offset got = Read(offset, bytes);
  bytes.resize(static_cast<std::size_t>(std::max<Offset>(got, 0)));
  return bytes;
}

std::span<const std::uint8_t> DocumentBuffer::Contiguous(Offset count) const {
  const std::lock_guard lock(contiguousMutex_);
  count = std::clamp<Offset>(count, 0, length_);
  if (count <= contiguousBytes_) return {contiguous_.data(), static_cast<std::size_t>(count)};
  ByteBlock block;
  // One byte more, zero: readers may look one past the end.
  if (!FreshBlock(block, count + 1)) return {};
  // An empty block may have no storage at all: nothing to copy then.
  if (contiguousBytes_ > 0) std::memcpy(block.data(), contiguous_.data(), static_cast<std::size_t>(contiguousBytes_));
  for (Offset at = contiguousBytes_; at < count;) {
    const Offset n = std::min(kReadPiece, count - at);
    if (Read(at, std::span(block.data() + at, static_cast<std::size_t>(n))) != n) return {};
    at += n;
  }
  contiguous_.swap(block);
  contiguousBytes_ = count;
  return {contiguous_.data(), static_cast<std::size_t>(count)};
}

void DocumentBuffer::DropContiguous() {
  const std::lock_guard lock(contiguousMutex_);
  ByteBlock().swap(contiguous_);
  contiguousBytes_ = 0;
}

void DocumentBuffer::Clear() {
  if (holds_ > 0) emit AboutToReplace();
  source_.reset();
  file_ = nullptr;
  length_ = 0;
  overlay_.clear();
  DropContiguous();
  path_.clear();
  fullPath_.clear();
  name_.clear();
  ext_.clear();
  displayName_.clear();
  shownNulAt_ = -1;
  shownNulWritten_ = false;
  loadedFile_.reset();
  pasted_ = false;
  ResetHistory(false);
}

void DocumentBuffer::Put(Offset offset, std::uint8_t value) {
  overlay_[offset] = value;
  const std::lock_guard lock(contiguousMutex_);
  if (offset < contiguousBytes_) contiguous_[static_cast<std::size_t>(offset)] = value;
}

bool DocumentBuffer::WriteBytes(std::span<const ByteWrite> writes) {
  if (Busy()) return false;
  EditStep step;
  bool nulWritten = shownNulWritten_;
  Offset first = length_;
  Offset end = 0;
  for (const ByteWrite& w : writes) {
    if (w.offset < 0 || w.offset >= length_) continue;
    std::uint8_t before = 0;
    if (Read(w.offset, std::span(&before, 1)) != 1) continue;
    const bool decidesNul = w.offset == shownNulAt_ && !nulWritten;
    if (before == w.value && !decidesNul) continue;
    nulWritten = nulWritten || decidesNul;
    step.push_back({w.offset, before, w.value});
    Put(w.offset, w.value);  // a later write of the same byte sees this one
    first = std::min(first, w.offset);
    end = std::max(end, w.offset + 1);
  }
  if (step.empty()) return false;
  history_.Record(std::move(step));
  shownNulWritten_ = history_.Wrote(shownNulAt_);
  emit Changed(first, end);
  emit ModifiedChanged();
  return true;
}

bool DocumentBuffer::Undo() {
  if (Busy()) return false;
  const EditStep* step = history_.Undo();
  if (step == nullptr) return false;
  Apply(*step, true);
  return true;
}

bool DocumentBuffer::Redo() {
  if (Busy()) return false;
  const EditStep* step = history_.Redo();
  if (step == nullptr) return false;
  Apply(*step, false);
  return true;
}

void DocumentBuffer::Apply(const EditStep& step, bool undo) {
  // The history is cleared with new content, so every offset lies inside the data; a
  // stale step must never write outside it.
  Offset first = length_;
  Offset end = 0;
  auto put = [&](Offset offset, std::uint8_t value) {
    if (offset < 0 || offset >= length_) return;
    Put(offset, value);
    first = std::min(first, offset);
    end = std::max(end, offset + 1);
  };
  if (undo) {
    for (auto e = step.rbegin(); e != step.rend(); ++e) put(e->offset, e->before);
  } else {
    for (const ByteEdit& e : step) put(e.offset, e.after);
  }
  shownNulWritten_ = history_.Wrote(shownNulAt_);
  emit Changed(std::min(first, end), end);
  emit ModifiedChanged();
}

void DocumentBuffer::MarkSaved(const std::optional<platform::FileIdentity>& written) {
  if (written) {
    loadedFile_ = written;
    pasted_ = false;
  }
  history_.MarkSaved();
  emit ModifiedChanged();
}

void DocumentBuffer::ResetHistory(bool modified) {
  const bool was = history_.Modified();
  history_.Reset(modified);
  if (was != history_.Modified()) emit ModifiedChanged();
}

void DocumentBuffer::NameAfterPath(const std::string& path) {
  name_ = FinalComponent(path);
  const std::size_t dot = name_.rfind('.');
  ext_ = dot == std::string::npos ? std::string() : name_.substr(dot);
  displayName_ = name_;
}

void DocumentBuffer::TakeSource(std::unique_ptr<ByteSource> source, Offset length) {
  source_ = std::move(source);
  length_ = source_ != nullptr ? length : 0;
  overlay_.clear();
  DropContiguous();
  shownNulAt_ = -1;
  shownNulWritten_ = false;
  std::uint8_t last = 0xFF;
  if (length_ > 0 && source_->ReadAt(length_ - 1, std::span(&last, 1)) == 1 && last == 0x00) shownNulAt_ = length_ - 1;
}

void DocumentBuffer::LoadDataFile(const std::string& path) {
  if (holds_ > 0) emit AboutToReplace();
  file_ = nullptr;
  std::unique_ptr<ByteSource> source;
  Offset length = 0;
  std::optional<platform::FileIdentity> readFrom;
  // Directories, devices and pipes are not data files; a pipe would block the read.
  if (std::unique_ptr<platform::PositionedFile> file = platform::PositionedFile::Open(path)) {
    length = file->Size();
    if (length < InMemoryBelow) {
      ByteBlock bytes;
      if (FreshBlock(bytes, length)) {
        const Offset got = file->ReadAt(0, std::span(bytes.data(), bytes.size()));
        // Only a file that could be read is one the data came from.
        if (got >= 0) readFrom = file->Identity();
        length = std::max<Offset>(got, 0);
        bytes.resize(static_cast<std::size_t>(length));
        source = std::make_unique<MemorySource>(std::move(bytes));
      }
    } else {
      readFrom = file->Identity();
      auto fileSource = std::make_unique<FileSource>(std::move(file));
      file_ = fileSource.get();
      source = std::move(fileSource);
    }
  }
  TakeSource(std::move(source), length);
  loadedFile_ = readFrom;
  pasted_ = false;
  path_ = path;
  fullPath_ = path;
  NameAfterPath(path);
  ResetHistory(false);
  emit Loaded();
}

void DocumentBuffer::LoadBytes(std::span<const std::uint8_t> bytes, const std::string& path) {
  if (holds_ > 0) emit AboutToReplace();
  file_ = nullptr;
  ByteBlock block(bytes.begin(), bytes.end());
  TakeSource(std::make_unique<MemorySource>(std::move(block)), static_cast<Offset>(bytes.size()));
  loadedFile_.reset();  // made elsewhere: no file of its own to write over
  pasted_ = false;
  path_ = path;
  fullPath_ = path;
  NameAfterPath(path);
  ResetHistory(false);
  emit Loaded();
}

void DocumentBuffer::Hold(bool on) {
  const int before = holds_;
  holds_ = std::max(0, holds_ + (on ? 1 : -1));
  if ((before == 0) != (holds_ == 0)) emit BusyChanged();
}

bool DocumentBuffer::CancelLoad() {
  // A holder builds from the bytes just loaded: that load is given up, but never data with
  // edits.
  if (holds_ == 0 || Modified()) return false;
  Clear();  // the holder lets go first
  emit Loaded();
  return true;
}

BufferError DocumentBuffer::Paste(std::string_view clipboard, bool append, std::string_view workDir) {
  const std::string_view text = clipboard.substr(0, clipboard.find('\0'));
  const auto n = static_cast<Offset>(text.size());
  // The data is the reader's until it is done.
  if (Busy()) return BufferError::ReallocateFailed;
  // Appended data keeps any edit not yet saved; replaced data is new content.
  const bool keepsEdits = append && Modified();
  const Offset kept = append ? length_ : 0;
  ByteBlock bytes;
  if (!FreshBlock(bytes, kept + (append ? 4 : 0) + n + 2))
    return append ? BufferError::ReallocateFailed : BufferError::AllocateFailed;
  if (append) {
    for (Offset at = 0; at < kept;) {
      const Offset piece = std::min(kReadPiece, kept - at);
      if (Read(at, std::span(bytes.data() + at, static_cast<std::size_t>(piece))) != piece)
        return BufferError::ReallocateFailed;
      at += piece;
    }
    std::memcpy(bytes.data() + kept, "\r\n\r\n", 4);
  }
  std::uint8_t* out = bytes.data() + kept + (append ? 4 : 0);
  std::memcpy(out, text.data(), text.size());
  std::memcpy(out + n, "\r\n", 2);
  const auto length = static_cast<Offset>(bytes.size());
  if (holds_ > 0) emit AboutToReplace();
  file_ = nullptr;
  TakeSource(std::make_unique<MemorySource>(std::move(bytes)), length);
  shownNulAt_ = -1;  // pasted data is new content; it ends in CR LF anyway
  // The edits recorded belong to the old bytes.
  ResetHistory(keepsEdits);
  name_ = kPasteName;
  displayName_ = kPasteName;
  ext_.clear();
  path_ = PastePath(workDir);
  loadedFile_.reset();  // the paste path is not a file the data came from
  pasted_ = true;
  emit Loaded();
  return BufferError::None;
}

}  // namespace tyld::document

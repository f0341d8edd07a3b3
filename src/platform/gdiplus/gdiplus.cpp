// The picture loader the add-in uses: a session, images and their EXIF
// property items.
#include "platform/gdiplus/gdiplus.h"

#include <algorithm>
#include <new>

#include "platform/gdiplus/file_pictures.h"
#include "runtime/error.h"

namespace platform::gdiplus {

namespace {
// A function-local static holds the installed library, so it is created on first use and shared by
// CurrentLibrary, SetLibrary and everything they hand out; it stays empty until one of those two
// fills it.
std::shared_ptr<Library>& Installed() {
  static std::shared_ptr<Library> library;
  return library;
}

// Assembles size bytes starting at at as a little-endian unsigned number, so bytes {0x34, 0x12}
// with size 2 give 0x1234; it does no bounds check, and its callers pass offsets that ValueAt has
// already bounded.
std::uint64_t ReadLe(const std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint64_t size) {
  std::uint64_t v = 0;
  for (std::uint64_t i = 0; i < size; ++i) v |= std::uint64_t{bytes[at + i]} << (8 * i);
  return v;
}
}  // namespace

// ---- GdiPlusPropertyItem ----------------------------------------------------

GdiPlusPropertyItem::GdiPlusPropertyItem(std::shared_ptr<Library> library, PropertyData data)
    : library_(std::move(library)), data_(std::make_shared<const PropertyData>(std::move(data))) {}

// Shares ownership with data rather than copying it; GetPropertyItem passes a pointer that keeps
// the whole picture alive, so an item stays readable after its image is released or loads another
// file.
GdiPlusPropertyItem::GdiPlusPropertyItem(std::shared_ptr<Library> library, std::shared_ptr<const PropertyData> data)
    : library_(std::move(library)), data_(std::move(data)) {}

// Each accessor calls Enter first, so the call is recorded and any fault scripted for that member
// is raised before data is read.
long GdiPlusPropertyItem::Type() const {
  library_->Enter("GdiPlusPropertyItem.Type");
  return data_->type;
}

// The byte size of the value, unlike Count, which is the number of values: a Rational item holding
// 2 values has Length 16 and Count 2.
long GdiPlusPropertyItem::Length() const {
  library_->Enter("GdiPlusPropertyItem.Length");
  return static_cast<long>(data_->value.size());
}

long GdiPlusPropertyItem::Count() const {
  library_->Enter("GdiPlusPropertyItem.Count");
  return data_->count;
}

// Only ASCII items have text; the text stops at the first NUL, so the value "abc\0" gives "abc",
// and a value with no NUL is returned whole.
std::string GdiPlusPropertyItem::Text() const {
  library_->Enter("GdiPlusPropertyItem.Text");
  if (data_->type != kTypeAscii) runtime::Raise(runtime::err::kTypeMismatch);
  const auto nul = std::find(data_->value.begin(), data_->value.end(), 0);
  return std::string(data_->value.begin(), nul);
}

// Shared by the typed readers: i counts from 1, the type must be the unsigned or signed form that
// was asked for, and the i-th value must fit in the stored bytes; for a Short with i = 3 the
// result is offset 4, and the value needs at least 6 bytes.
std::uint64_t GdiPlusPropertyItem::ValueAt(long i, long typeA, long typeB, std::string_view member) const {
  library_->Enter(member, std::to_string(i));
  if (data_->type != typeA && data_->type != typeB) runtime::Raise(runtime::err::kTypeMismatch);
  const std::uint64_t size = TypeSize(data_->type);
  if (i < 1 || i > data_->count || static_cast<std::uint64_t>(i) * size > data_->value.size()) {
    runtime::Raise(runtime::err::kSubscriptOutOfRange);
  }
  return static_cast<std::uint64_t>(i - 1) * size;
}

// Each half is a 32-bit little-endian word; for SRational it is reinterpreted as int32, so
// 0xFFFFFFFF reads as -1, while for Rational it reads as 4294967295.
std::pair<std::int64_t, std::int64_t> GdiPlusPropertyItem::Rational(long i) const {
  const std::uint64_t at = ValueAt(i, kTypeRational, kTypeSRational, "GdiPlusPropertyItem.Rational");
  const auto numerator = static_cast<std::uint32_t>(ReadLe(data_->value, at, 4));
  const auto denominator = static_cast<std::uint32_t>(ReadLe(data_->value, at + 4, 4));
  if (data_->type == kTypeSRational) {
    return {static_cast<std::int32_t>(numerator), static_cast<std::int32_t>(denominator)};
  }
  return {numerator, denominator};
}

// SShort is sign-extended, so 0xFFFF reads as -1, while Short reads it as 65535.
std::int32_t GdiPlusPropertyItem::Short(long i) const {
  const std::uint64_t at = ValueAt(i, kTypeShort, kTypeSShort, "GdiPlusPropertyItem.Short");
  const auto v = static_cast<std::uint16_t>(ReadLe(data_->value, at, 2));
  return data_->type == kTypeSShort ? std::int32_t{static_cast<std::int16_t>(v)} : std::int32_t{v};
}

std::int64_t GdiPlusPropertyItem::Long(long i) const {
  const std::uint64_t at = ValueAt(i, kTypeLong, kTypeSLong, "GdiPlusPropertyItem.Long");
  const auto v = static_cast<std::uint32_t>(ReadLe(data_->value, at, 4));
  return data_->type == kTypeSLong ? std::int64_t{static_cast<std::int32_t>(v)} : std::int64_t{v};
}

// The count is clamped to between zero and the stored length, so a negative count gives no bytes
// and a count past the value gives every byte.
std::vector<std::uint8_t> GdiPlusPropertyItem::Bytes() const {
  library_->Enter("GdiPlusPropertyItem.Bytes");
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(data_->count, 0L)), data_->value.size());
  return std::vector<std::uint8_t>(data_->value.begin(), data_->value.begin() + static_cast<std::ptrdiff_t>(n));
}

// ---- GdiPlusImage -----------------------------------------------------------

GdiPlusImage::GdiPlusImage(std::shared_ptr<Library> library) : library_(std::move(library)) {}

GdiPlusImage::~GdiPlusImage() { Release(); }

// The previous picture and its lock are released before loading, so a failed load leaves the image
// empty; bad_alloc becomes OutOfMemory, other errors pass through unchanged, and the file is held
// only after a successful load.
void GdiPlusImage::LoadFile(const std::string& path) {
  library_->Enter("GdiPlusImage.LoadFile", path);
  if (!library_->Running()) RaiseStatus(kErrCannotLoad, Status::NotInitialized);
  Release();
  try {
    picture_ = std::make_shared<const PictureData>(library_->Source().Load(path));
  } catch (const std::bad_alloc&) {
    RaiseStatus(kErrCannotLoad, Status::OutOfMemory);
  }
  hold_ = library_->Hold(path);
}

// This is the gate for every query: WrongState is raised when nothing is loaded, including after
// Dispose or after a failed LoadFile.
const PictureData& GdiPlusImage::Picture(std::string_view member, std::string_view argument) {
  library_->Enter(member, argument);
  if (!picture_) RaiseStatus(kErrCallFailed, Status::WrongState);
  return *picture_;
}

std::int32_t GdiPlusImage::Width() { return Picture("GdiPlusImage.Width").width; }
std::int32_t GdiPlusImage::Height() { return Picture("GdiPlusImage.Height").height; }
float GdiPlusImage::HorizontalResolution() { return Picture("GdiPlusImage.HorizontalResolution").horizontalResolution; }
float GdiPlusImage::VerticalResolution() { return Picture("GdiPlusImage.VerticalResolution").verticalResolution; }

// Tags listed in nothingFor answer null instead of raising; otherwise the first property with the
// tag wins, and a tag with no match raises PropertyNotFound.
std::shared_ptr<GdiPlusPropertyItem> GdiPlusImage::GetPropertyItem(long tag) {
  const PictureData& p = Picture("GdiPlusImage.GetPropertyItem", std::to_string(tag));
  if (p.nothingFor.count(tag)) return nullptr;
  for (const PropertyData& property : p.properties) {
    if (property.tag == tag) {
      return std::make_shared<GdiPlusPropertyItem>(library_, std::shared_ptr<const PropertyData>(picture_, &property));
    }
  }
  RaiseStatus(kErrCallFailed, Status::PropertyNotFound);
}

void GdiPlusImage::Dispose() {
  library_->Enter("GdiPlusImage.Dispose");
  Release();
}

// Is noexcept because the destructor calls it; a hold_ of 0 means no file lock is held, so calling
// it twice is harmless.
void GdiPlusImage::Release() noexcept {
  picture_.reset();
  if (hold_ != 0) library_->Release(hold_);
  hold_ = 0;
}

// ---- GdiPlusSession ---------------------------------------------------------

bool GdiPlusSession::Startup() { return CurrentLibrary()->StartupSession(); }
// Startup with refuseStartup_ set returns false without counting a user, and Shutdown never takes
// users_ below zero.
void GdiPlusSession::Shutdown() { CurrentLibrary()->ShutdownSession(); }

// ---- Library ----------------------------------------------------------------

Library::Library(std::shared_ptr<PictureSource> source) : source_(std::move(source)) {}

// Replaces any fault already set for member; the fault raises times times and is then removed, and
// with times 0 or less it raises on every call.
void Library::Fail(std::string member, long number, std::string description, int times) {
  faults_[std::move(member)] = Fault{number, std::move(description), times};
}

std::vector<std::string> Library::HeldFiles() const {
  std::vector<std::string> files;
  for (const auto& [ticket, lock] : held_) files.push_back(lock.Path());
  return files;
}

// Records "member argument" when calls are being kept, then raises the member's scripted fault.
// The fault is copied before erase because erase invalidates it: with times 2, the first call
// leaves times at 1 and raises, the second reaches 0, erases and raises, and the third passes.
void Library::Enter(std::string_view member, std::string_view argument) {
  if (calls_.Keeping()) {
    std::string call(member);
    if (!argument.empty()) {
      call += ' ';
      call += argument;
    }
    calls_.Add(std::move(call));
  }
  const auto it = faults_.find(member);
  if (it == faults_.end()) return;
  const Fault fault = it->second;
  if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
  runtime::Raise(fault.number, fault.description);
}

bool Library::StartupSession() {
  Enter("GdiPlusSession.Startup");
  if (refuseStartup_) return false;
  ++users_;
  return true;
}

void Library::ShutdownSession() {
  Enter("GdiPlusSession.Shutdown");
  if (users_ > 0) --users_;
}

// Each hold gets a new increasing ticket tied to a FileLock on path; the image keeps the ticket to
// release it.
long Library::Hold(const std::string& path) {
  held_.emplace(nextTicket_, platform::fso::FileLock(path));
  return nextTicket_++;
}

void Library::Release(long ticket) noexcept { held_.erase(ticket); }

// The first call with nothing installed creates a library that reads real files through
// FilePictures.
std::shared_ptr<Library> CurrentLibrary() {
  std::shared_ptr<Library>& library = Installed();
  if (!library) library = std::make_shared<Library>(std::make_shared<FilePictures>());
  return library;
}

// Returns the previous library, which may be null, so it can be put back later; images already
// created keep the library they hold.
std::shared_ptr<Library> SetLibrary(std::shared_ptr<Library> library) {
  std::shared_ptr<Library> previous = std::move(Installed());
  Installed() = std::move(library);
  return previous;
}

std::shared_ptr<GdiPlusSession> CreateSession() {
  CurrentLibrary()->Enter("CreateSession");
  return std::make_shared<GdiPlusSession>();
}

// The image is bound to whichever library is current at creation, not to any library installed
// later.
std::shared_ptr<GdiPlusImage> CreateImage() {
  std::shared_ptr<Library> library = CurrentLibrary();
  library->Enter("CreateImage");
  return std::make_shared<GdiPlusImage>(std::move(library));
}

}  // namespace platform::gdiplus

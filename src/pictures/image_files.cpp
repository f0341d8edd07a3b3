// The ordered pictures of the message on show, with optional text keys, and
// the picture-loader session each collection holds.
#include "pictures/image_files.h"

#include "platform/gdiplus/gdiplus.h"
#include "runtime/handlers.h"

#include "platform/system_guard.h"

namespace lumivane {

namespace modPictureAttachments {
// The one session shared by every collection; it is empty until EnsureSession creates it, and
// nothing in this file resets or releases it.
std::shared_ptr<platform::gdiplus::GdiPlusSession> g_objGdiPlusSession;
}  // namespace modPictureAttachments

namespace {
using modPictureAttachments::g_objGdiPlusSession;

// A failure in CreateSession is passed over through the caller's rn and leaves the pointer empty,
// so each caller checks it again before use.
void EnsureSession(runtime::ResumeNext& rn) {
  if (!g_objGdiPlusSession) rn([] { g_objGdiPlusSession = platform::gdiplus::CreateSession(); });
}
}  // namespace

ImageFiles::ImageFiles() {
  runtime::ResumeNext rn;
  EnsureSession(rn);
  // gdiOkay_ stays false when no session exists or Startup fails; Add and the destructor both
  // depend on it.
  if (g_objGdiPlusSession) rn([&] { gdiOkay_ = g_objGdiPlusSession->Startup(); });
}

ImageFiles::~ImageFiles() {
  runtime::ResumeNext rn;
  mCol_.Clear();
  if (!gdiOkay_) return;  // only a started collection has a session share to give back
  // After a successful start the session already exists, so this call creates nothing new in that
  // case.
  EnsureSession(rn);
  if (g_objGdiPlusSession) rn([] { g_objGdiPlusSession->Shutdown(); });
}

std::shared_ptr<ImageFile> ImageFiles::Add(const std::string& Path, const std::string& sKey) {
  runtime::ResumeNext rn;
  auto file = std::make_shared<ImageFile>();
  file->Path(Path);
  // EXIF data is read only when a session was started; otherwise the file holds just its path.
  if (gdiOkay_) file->LoadEXIFData();
  if (!sKey.empty()) {
    // Only the keyed add runs under rn, so a duplicate key is passed over and the file is still
    // returned; the unkeyed add is not wrapped.
    rn([&] { mCol_.Add(file, sKey); });
  } else {
    mCol_.Add(file);
  }
  return file;
}

std::shared_ptr<ImageFile> ImageFiles::Item(long index) const {
  // An index of 0 or one past Count makes the lookup raise, and ValueOr turns that into an empty
  // pointer.
  return runtime::ValueOr([&] { return mCol_.Item(index); }, std::shared_ptr<ImageFile>());
}

std::shared_ptr<ImageFile> ImageFiles::Item(std::string_view key) const {
  return runtime::ValueOr([&] { return mCol_.Item(key); }, std::shared_ptr<ImageFile>());
}

std::shared_ptr<ImageFile> ImageFiles::ItemByFileName(std::string_view FileName) const {
  for (const std::shared_ptr<ImageFile>& file : mCol_) {
    if (file->FileName() == FileName) return file;
  }
  return nullptr;
}

long ImageFiles::EXIFCount() const {
  long n = 0;
  for (const std::shared_ptr<ImageFile>& file : mCol_) {
    if (file->HasEXIFData()) ++n;
  }
  return n;
}

void ImageFiles::Remove(long index) {
  runtime::ResumeNext rn;
  rn([&] { mCol_.Remove(index); });
}

void ImageFiles::Remove(std::string_view key) {
  runtime::ResumeNext rn;
  rn([&] { mCol_.Remove(key); });
}

}  // namespace lumivane

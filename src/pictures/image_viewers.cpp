// The discovered viewers and browsers in the order found, keyed by name, with
// the rules for the default viewer and each format's handler.
#include "pictures/image_viewers.h"

#include "runtime/convert.h"
#include "runtime/handlers.h"

#include "platform/system_guard.h"

namespace lumivane {

std::shared_ptr<ImageViewers> g_objImageViewers;
std::shared_ptr<ImageViewers::Entries> g_colViewers;
std::shared_ptr<ImageViewers::Entries> g_colBrowsers;

namespace {

// The handler flag of a format, by lvwImageType; false outside 0 to 6.
bool Handles(const ImageViewer& v, long type) {
  // The case numbers follow lvwImageType, where EMF is 5 and WMF is 6.
  switch (type) {
    case 0: return v.BMPHandler();
    case 1: return v.GIFHandler();
    case 2: return v.JPGHandler();
    case 3: return v.TIFHandler();
    case 4: return v.PNGHandler();
    case 5: return v.EMFHandler();
    case 6: return v.WMFHandler();
    default: return false;
  }
}

// This switch must keep the same numbering as Handles, or SetImageHandler and GetImageHandler
// would read different flags for one number.
void SetHandles(ImageViewer& v, long type, bool on) {
  switch (type) {
    case 0: v.BMPHandler(on); break;
    case 1: v.GIFHandler(on); break;
    case 2: v.JPGHandler(on); break;
    case 3: v.TIFHandler(on); break;
    case 4: v.PNGHandler(on); break;
    case 5: v.EMFHandler(on); break;
    case 6: v.WMFHandler(on); break;
    default: break;
  }
}

// A text variant is a key; any other kind is converted with CLng to an index from 1, so a Double
// 2.0 reads the second entry.
std::shared_ptr<ImageViewer> Lookup(const ImageViewers::Entries& entries, const runtime::Variant& indexKey) {
  if (indexKey.kind() == runtime::Variant::Kind::String) return entries.Item(indexKey.AsString());
  return entries.Item(static_cast<long>(runtime::CLng(indexKey)));
}

}  // namespace

std::shared_ptr<ImageViewer> ImageViewers::Add(const std::string& sViewerName, const std::string& sKey) {
  runtime::ResumeNext rn;
  auto viewer = std::make_shared<ImageViewer>();
  // Naming goes through ViewerName, so a mapped name such as "Paint" becomes the default key.
  rn([&] { viewer->ViewerName(sViewerName); });
  // A second entry of a name is refused; the caller still gets its object.
  rn([&] { entries_.Add(viewer, sKey.empty() ? viewer->ViewerName() : sKey); });
  return viewer;
}

std::shared_ptr<ImageViewer> ImageViewers::Item(const runtime::Variant& vntIndexKey) const {
  runtime::ResumeNext rn;
  std::shared_ptr<ImageViewer> found;
  // Any error in the lookup, including a missing key or an index outside 1 to Count, falls through
  // to the "Custom" entry; if that is missing too, found stays null.
  if (rn([&] { found = Lookup(entries_, vntIndexKey); })) return found;
  rn([&] { found = entries_.Item("Custom"); });
  return found;
}

void ImageViewers::Remove(const runtime::Variant& vntIndexKey) {
  runtime::ResumeNext rn;
  rn([&] {
    if (vntIndexKey.kind() == runtime::Variant::Kind::String) {
      entries_.Remove(vntIndexKey.AsString());
    } else {
      // A failed conversion or an unknown entry is passed over, so the collection is left
      // unchanged.
      entries_.Remove(static_cast<long>(runtime::CLng(vntIndexKey)));
    }
  });
}

std::shared_ptr<ImageViewer> ImageViewers::GetImageHandler(long ImageType) const {
  // Entries are searched in insertion order, so when two entries hold the flag the one found
  // earlier wins; a type outside 0 to 6 never matches.
  for (const auto& viewer : entries_) {
    if (Handles(*viewer, ImageType)) return viewer;
  }
  return nullptr;
}

std::shared_ptr<ImageViewer> ImageViewers::GetDefaultViewer() const {
  runtime::ResumeNext rn;
  for (const auto& viewer : entries_) {
    bool preferred = false;
    // Reading PreferredHandler can raise when the settings object is missing; rn then leaves
    // preferred false and moves on. Reading it can also latch the flag true for a name that equals
    // DefaultViewer.
    rn([&] { preferred = viewer->PreferredHandler(); });
    if (preferred) return viewer;
  }
  return nullptr;
}

void ImageViewers::SetDefaultViewer(const std::string& ViewerName) {
  runtime::ResumeNext rn;
  // Every entry is written, true for a match and false otherwise, so an earlier choice is cleared;
  // with no match, no entry keeps the flag.
  for (const auto& viewer : entries_) rn([&] { viewer->PreferredHandler(viewer->ViewerName() == ViewerName); });
}

void ImageViewers::SetImageHandler(const std::string& ViewerName, long ImageType) {
  // The range check comes before the loop, so an unknown number cannot clear the existing handler
  // flags.
  if (ImageType < 0 || ImageType > 6) return;
  runtime::ResumeNext rn;
  // As in SetDefaultViewer, entries with other names get false, so only the named ones handle this
  // format afterwards.
  for (const auto& viewer : entries_) rn([&] { SetHandles(*viewer, ImageType, viewer->ViewerName() == ViewerName); });
}

}  // namespace lumivane

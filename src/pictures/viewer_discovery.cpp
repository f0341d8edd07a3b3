// Discovers installed picture viewers and web browsers from the registry keys
// where programs declare themselves.
#include "pictures/viewer_discovery.h"

#include "pictures/image_viewers.h"
#include "platform/forms/msgbox.h"
#include "platform/path.h"
#include "platform/registry/registry.h"
#include "runtime/convert.h"
#include "runtime/error.h"
#include "runtime/handlers.h"
#include "runtime/text.h"
#include "settings/helpers.h"
#include "settings/reg_routines.h"
#include "settings/reg_settings.h"

#include "platform/system_guard.h"

namespace lumivane::modPictureAttachments {

namespace {

namespace reg = platform::registry;
namespace forms = platform::forms;

constexpr const char* kApplications = "Applications";
// This path is read under HKEY_LOCAL_MACHINE; the Applications key is read under
// HKEY_CLASSES_ROOT.
constexpr const char* kStartMenuInternet = "SOFTWARE\\Clients\\StartMenuInternet";

// Shared and Viewers raise error 91 when their global is not set; the calls in this file run
// inside rn, so discovery then adds nothing instead of stopping.
RegRoutines& Shared() {
  if (!g_objRegRoutines) runtime::Raise(runtime::err::kObjectVariableNotSet);
  return *g_objRegRoutines;
}

ImageViewers& Viewers() {
  if (!g_objImageViewers) runtime::Raise(runtime::err::kObjectVariableNotSet);
  return *g_objImageViewers;
}

RegistryValues Values(long root, const std::string& path) { return Shared().EnumRegistryValues(root, path); }

// The data of a listing's first value, as text.
std::string FirstData(const RegistryValues& values) { return runtime::CStr(values.Item(1).at(1)); }

std::string NetscapeMessage() {
  return "Lumivane found a problem with your version of Netscape. Please e-mail the version number of your "
         "Netscape browser to " +
         std::string(kSupportAddress) + ".";
}

// A registered program listed under `name` with its command; nullptr when it
// has no registered command, as nothing could start it.
std::shared_ptr<ImageViewer> AddStartable(const std::string& name, const std::string& exe, runtime::ResumeNext& rn) {
  std::shared_ptr<RegistryValues> commands;
  rn([&] { commands = GetImageViewerExecutableKeys(exe); });
  // commands is null when neither an open nor an edit command exists, or when the lookup raised;
  // in that case no viewer is added.
  if (!commands) return nullptr;
  std::shared_ptr<ImageViewer> viewer;
  rn([&] { viewer = Viewers().Add(name); });
  // viewer is null only when Viewers() raised. A name that is already listed still yields an
  // object, which is set up here but is not held by the collection.
  if (!viewer) return nullptr;
  rn([&] { viewer->EXEName(exe); });
  rn([&] {
    // The data of the first value is taken as the command line; BuildEXEPath rewrites this local
    // copy in place.
    std::string command = FirstData(*commands);
    viewer->BuildEXEPath(command);
  });
  return viewer;
}

// Viewers known by name, with the formats each opens. One with a command key
// is listed when that key holds its command; the last, the system's own
// viewer, is always there and is started through a library entry point, so
// its EXEPath is a command and not a file path.
struct KnownViewer {
  const char* name;
  const char* commandKey;  // nullptr: always listed
  // Format flags that AddKnownViewer copies onto the viewer in this order.
  bool allFormats, bmp, gif, jpeg, png, tiff, emf, wmf;
};

// These run after the registry scan, so a name found there keeps its earlier entry and the object
// made here is not held by the collection.
constexpr KnownViewer kKnownViewers[] = {
    {"Nero PhotoSnap", "Applications\\PhotoSnapViewer.exe\\shell\\open\\command", false, true, true, true, true, false,
     true, true},
    {"IrfanView", "Applications\\i_view32.exe\\shell\\open\\command", true, true, true, true, true, true, true, true},
    {"Windows Picture and Fax Viewer", nullptr, false, true, true, true, false, false, true, true},
};

void AddKnownViewer(const KnownViewer& known, runtime::ResumeNext& rn) {
  RegistryValues command;
  if (known.commandKey) {
    rn([&] { command = Values(reg::HKEY_CLASSES_ROOT, known.commandKey); });
    // When a command key is given but holds no values, the viewer is treated as not installed and
    // is skipped.
    if (command.Count() == 0) return;
  }
  std::shared_ptr<ImageViewer> viewer;
  rn([&] { viewer = Viewers().Add(known.name); });
  if (!viewer) return;
  if (known.commandKey) {
    rn([&] {
      std::string line = FirstData(command);
      viewer->BuildEXEPath(line);
    });
  }
  viewer->AllFormats(known.allFormats);
  viewer->BMP(known.bmp);
  viewer->GIF(known.gif);
  viewer->JPEG(known.jpeg);
  viewer->PNG(known.png);
  viewer->TIFF(known.tiff);
  viewer->EMF(known.emf);
  viewer->WMF(known.wmf);
  // IsBrowser(false) only stores the flag; the format flags set above are left as they are.
  rn([&] { viewer->IsBrowser(false); });
  if (!known.commandKey) {
    // The system viewer has no command key, so its program name and command line are built here
    // from the system folder.
    viewer->EXEName("rundll32.exe");
    rn([&] {
      viewer->EXEPath("rundll32.exe " + platform::JoinPath(GetSystemFolder(), "shimgvw.dll,ImageView_Fullscreen"));
    });
  }
}

}  // namespace

std::shared_ptr<RegistryValues> GetImageViewerExecutableKeys(const std::string& executable) {
  // For the executable "i_view32.exe" the base is "Applications\i_view32.exe\shell\", and
  // "open\command" is tried first.
  const std::string base = std::string(kApplications) + "\\" + executable + "\\shell\\";
  auto values = std::make_shared<RegistryValues>(Values(reg::HKEY_CLASSES_ROOT, base + "open\\command"));
  // The edit command is used only when the open command has no values.
  if (values->Count() == 0) *values = Values(reg::HKEY_CLASSES_ROOT, base + "edit\\command");
  if (values->Count() == 0) return nullptr;
  return values;
}

bool HasPictureExtension(const RegistryValues& values) {
  for (const runtime::VariantArray& value : values) {
    // Value names (element 0) are tested, because SupportedTypes lists its extensions as value
    // names.
    if (IsPictureExtension(runtime::CStr(value.at(0)), false)) return true;
  }
  return false;
}

void LoadInstalledImageViewers() {
  runtime::ResumeNext rn;
  runtime::Collection<std::string> executables;
  // When enumeration fails, executables stays empty and no scanned viewer is added, but the known
  // viewers at the end are still processed.
  rn([&] { executables = Shared().EnumRegistryKeys(reg::HKEY_CLASSES_ROOT, kApplications); });

  for (const std::string& exe : executables) {
    const std::string key = std::string(kApplications) + "\\" + exe;
    RegistryValues types;
    rn([&] { types = Values(reg::HKEY_CLASSES_ROOT, key + "\\SupportedTypes"); });

    if (types.Count() == 0) {
      // The document imaging program registers no types but opens TIFF.
      if (exe != "MSPVIEW.EXE") continue;
      // Only TIFF is set for it; every other format flag keeps its default of false.
      if (auto viewer = AddStartable("Microsoft Office Document Imaging", exe, rn)) rn([&] { viewer->TIFF(true); });
      continue;
    }

    bool pictures = false;
    rn([&] { pictures = HasPictureExtension(types); });
    // Programs whose supported types include no picture extension are skipped.
    if (!pictures) continue;

    // The display name: the friendly name when the program gives one, else the file name.
    std::string name = exe;
    RegistryValues own;
    rn([&] { own = Values(reg::HKEY_CLASSES_ROOT, key); });
    if (own.Count() > 0) {
      rn([&] {
        // The first value is checked directly, and the named lookup is used only when it is not
        // FriendlyAppName; both read the data in element 1.
        if (runtime::CStr(own.Item(1).at(0)) == "FriendlyAppName") {
          name = runtime::CStr(own.Item(1).at(1));
        } else if (own.Contains("FriendlyAppName")) {
          name = runtime::CStr(own.Item("FriendlyAppName").at(1));
        }
      });
    }

    // Format flags are set only after AddStartable succeeds, so a program without a command gets
    // no entry and no flags.
    if (auto viewer = AddStartable(name, exe, rn)) rn([&] { viewer->SetRegisteredExtensions(types); });
  }

  for (const KnownViewer& known : kKnownViewers) AddKnownViewer(known, rn);
}

void LoadInstalledWebBrowsers() {
  runtime::ResumeNext rn;
  runtime::Collection<std::string> keys;
  rn([&] { keys = Shared().EnumRegistryKeys(reg::HKEY_LOCAL_MACHINE, kStartMenuInternet); });

  for (const std::string& k : keys) {
    // These three keys are skipped by their key name.
    if (k == "avant.exe" || k == "MSN Explorer" || k == "Netscp.exe") continue;
    const std::string key = std::string(kStartMenuInternet) + "\\" + k;

    // A key named after its program file carries the display name as its
    // first value; one that has none (or an empty one) is named by its key.
    std::string name = k;
    // A key such as "browser.exe" takes its name from its first value's data; a key without ".exe"
    // or ".EXE" keeps its own name.
    if (runtime::InStr(k, ".exe") > 0 || runtime::InStr(k, ".EXE") > 0) {
      rn([&] {
        std::string given = FirstData(Values(reg::HKEY_LOCAL_MACHINE, key));
        // Removing NULs means a value made only of NULs counts as empty, and the key name is kept.
        std::erase(given, '\0');
        if (!given.empty()) name = std::move(given);
      });
    }
    // This catches a program file key whose display name turns out to be "MSN Explorer".
    if (name == "MSN Explorer") continue;

    std::shared_ptr<ImageViewer> viewer;
    rn([&] { viewer = Viewers().Add(name); });
    if (!viewer) continue;
    // IsBrowser(true) sets the BMP, GIF and JPEG formats before any command is read.
    rn([&] { viewer->IsBrowser(true); });

    RegistryValues commands;
    rn([&] { commands = Values(reg::HKEY_LOCAL_MACHINE, key + "\\shell\\open\\command"); });
    // The browser was already added, so skipping here leaves it listed with an empty EXEName and
    // empty paths.
    if (commands.Count() == 0) continue;
    viewer->EXEName(k);
    std::string line;
    rn([&] { line = FirstData(commands); });
    if (!line.empty()) {
      rn([&] { viewer->BuildEXEPath(line); });
    } else if (name == "Internet Explorer") {
      rn([&] {
        // The %programfiles% token is written into the line so that BuildEXEPath expands it to the
        // real folder.
        std::string standard =
            "\"" + platform::JoinPath(platform::JoinPath("%programfiles%", "Internet Explorer"), "iexplore.exe") + "\"";
        viewer->BuildEXEPath(standard);
      });
    } else if (name == "Netscape Browser") {
      RegistryValues install;
      rn([&] { install = Values(reg::HKEY_LOCAL_MACHINE, key + "\\InstallInfo"); });
      // Without InstallInfo a warning is shown, and the entry stays listed without a command.
      if (install.Count() == 0) {
        rn([&] { forms::MsgBox(NetscapeMessage(), forms::vbExclamation, "Unsupported Netscape Version"); });
        continue;
      }
      for (const runtime::VariantArray& value : install) {
        bool reinstall = false;
        rn([&] { reinstall = runtime::CStr(value.at(0)) == "ReinstallCommand"; });
        if (!reinstall) continue;
        rn([&] {
          std::string command = runtime::CStr(value.at(1));
          // Both replacements ignore case, so a command such as "C:\P\nsset.exe REGISTER" becomes
          // "C:\P\netscape.exe".
          command = runtime::Replace(command, "NSSET", "netscape", 1, -1, runtime::Compare::Text);
          command = runtime::Replace(command, " REGISTER", "", 1, -1, runtime::Compare::Text);
          viewer->BuildEXEPath(command);
        });
        // Only the first ReinstallCommand value is used.
        break;
      }
    }
  }
}

}  // namespace lumivane::modPictureAttachments

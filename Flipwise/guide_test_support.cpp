/*
 * Prepares and drives the guide program for tests. SetLanguage writes the registry value the guide
 * reads, and InstallGuide lays out the executable and its language DLLs in kGuideFolder.
 * GuideProcess starts the program there; its destructor closes any window the process still shows,
 * waits, then releases the handles. The frame helpers read the image handle on the picture
 * control. AdvanceFrames posts a timer tick and waits for that handle to change, so under
 * FramesOnPostedTicks a test moves frames only by ticking. GuideProcesses and WaitForProcessEnd
 * find and await guide processes that were not started through GuideProcess.
 */
#include "Flipwise/guide_test_support.h"

#include <cstdlib>

#include "platform/kernel/process.h"
#include "platform/testing/package_layout.h"

namespace flipwise::testing {

namespace automation = korla::automation;

void SetLanguage(const std::u16string& language, const std::u16string& driverName) {
  HKEY key = nullptr;
  const std::u16string path = u"SOFTWARE\\" + driverName;
  // ASSERT_EQ returns from SetLanguage on failure, so the value is never written to a key that was
  // not opened.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The byte count includes the terminating null. For example, "Hebrew" is (6 + 1) * 2 = 14 bytes.
  // IndexOfLanguageData names no language unless the terminator lies within the data.
  EXPECT_EQ(RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(language.c_str()),
                           static_cast<DWORD>((language.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void InstallGuide() {
  // If the layout fails, ASSERT_TRUE returns at once and the Hebrew module is not installed.
  ASSERT_TRUE(korla::testing::LayOutFromPackage(kGuideFolder, {"Driver/Flipwise.exe", "Driver/KVT30enus.dll", "Driver/KVT30zhcn.dll"}));
  // The Hebrew module comes from the build's binary folder and is placed beside the program, so
  // the guide finds it in its own folder.
  ASSERT_TRUE(korla::kernel::InstallProgram(KORLA_BIN_DIR "/KVT30he.dll", std::u16string(kGuideFolder) + u"\\KVT30he.dll"));
}

GuideProcess::GuideProcess(const std::u16string& arguments) {
  const std::u16string program = std::u16string(kGuideFolder) + u"\\Flipwise.exe";
  // The program path is quoted as the first token. CreateProcessW may write into the command-line
  // buffer, so it is passed as a mutable string.
  std::u16string commandLine = u"\"" + program + u"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // On failure info_ is zeroed, so started() is false, WaitForEnd returns -1 and the destructor
  // does nothing.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_))
    info_ = {};
}

GuideProcess::~GuideProcess() {
  // A process that never started has no handles to wait on or close.
  if (!info_.hProcess) return;
  // A guide a test left open is closed as a person would close it.
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
    for (const auto& window : GuideWindows())
      if (window.processId == info_.dwProcessId) automation::Click(window.handle, 1000);
  // The handles are closed afterwards whether or not the process ended within the default timeout.
  WaitForEnd();
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

int GuideProcess::WaitForEnd() {
  // -1 covers both a process that never started and one still running after kDefaultTimeout.
  if (!info_.hProcess || WaitForSingleObject(info_.hProcess, automation::kDefaultTimeout) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<int>(code);
}

HWND WaitForGuide() { return automation::WaitForWindow(u"Flipwise", nullptr); }

std::vector<automation::Window> GuideWindows() {
  std::vector<automation::Window> guides;
  // Windows of every process are kept. The destructor narrows them to its own process by comparing
  // process ids.
  for (auto& window : automation::ListWindows())
    if (window.className == u"Flipwise") guides.push_back(window);
  return guides;
}

namespace {

// Null when control 1001 cannot be read or holds no picture.
HANDLE ShownFrame(HWND guide) {
  const auto picture = automation::ReadControl(guide, 1001);
  return picture ? picture->picture : nullptr;
}

}  // namespace

// Only the file repainted.png in `folder` is written. The result is SavePicture's.
bool RestartFrames(HWND guide, const std::filesystem::path& folder) {
  return automation::SavePicture(guide, folder / "repainted.png");
}

HANDLE WaitForNextFrame(HWND guide, HANDLE shown) {
  HANDLE next = shown;
  // `next` is reassigned on each poll. If WaitFor gives up, it still holds the last handle read,
  // which may equal `shown` or be null.
  automation::WaitFor([&] { return (next = ShownFrame(guide)) != shown; });
  return next;
}

korla::machine::Facts FramesOnPostedTicks() {
  korla::machine::Facts facts;
  facts.timeScale = 1e6;  // a machine second is eleven host days
  return facts;
}

bool AdvanceFrames(HWND guide, int count) {
  constexpr UINT_PTR kFrameTimer = 1;
  HANDLE shown = ShownFrame(guide);
  for (int i = 0; i < count; ++i) {
    // The message is posted, not sent, so the tick's effect is observed by waiting for the picture
    // to change.
    if (!PostMessageW(guide, WM_TIMER, kFrameTimer, 0)) return false;
    HANDLE next = WaitForNextFrame(guide, shown);
    // A null handle also fails, so a cleared picture is not taken for a new frame.
    if (next == shown || !next) return false;
    // Each following tick is compared against the frame this tick produced.
    shown = next;
  }
  return true;
}

std::vector<DWORD> GuideProcesses() {
  // At most 1024 ids are seen; EnumProcesses fills no more than the buffer holds.
  std::vector<DWORD> ids(1024), guides;
  DWORD bytes = 0;
  if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) return guides;
  // `bytes` tells how many ids were written; the rest of the buffer is dropped.
  ids.resize(bytes / sizeof(DWORD));
  for (DWORD id : ids) {
    // Processes that cannot be opened with these rights are skipped rather than failing the whole
    // search.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!process) continue;
    WCHAR name[MAX_PATH] = {};
    // The base name is compared case-insensitively.
    if (GetModuleBaseNameW(process, nullptr, name, MAX_PATH) && lstrcmpiW(name, u"Flipwise.exe") == 0) guides.push_back(id);
    CloseHandle(process);
  }
  return guides;
}

bool WaitForProcessEnd(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  // Any failure to open, not only an ended process, counts as ended.
  if (!process) return true;  // gone already
  const bool ended = WaitForSingleObject(process, automation::kDefaultTimeout) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

}  // namespace flipwise::testing

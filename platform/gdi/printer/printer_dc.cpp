#include "platform/gdi/printer/printer_dc.h"

#include <memory>

#include "platform/gdi/dc.h"
#include "platform/gdi/printer/graphics_driver.h"
#include "platform/gdi/printer/page_transfer.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/module.h"

namespace korla::gdi::printer {
namespace {

// Whether the job was cancelled outside GDI, as the driver asks at every
// drawing call: the spooler is asked once a step of the job (its start, each
// page's start and end, its end), and the drawing calls between them have
// that answer.
class CancelAnswer {
 public:
  explicit CancelAnswer(const PrinterConnection& connection) : connection_(connection) {}
  bool Cancelled() {
    if (!known_) cancelled_ = connection_.JobCancelled();
    known_ = true;
    return cancelled_;
  }
  // A step of the job: the next question goes to the spooler.
  void Forget() { known_ = false; }

 private:
  const PrinterConnection& connection_;
  bool known_ = false;
  bool cancelled_ = false;
};

std::function<bool()> CancelTest(const std::shared_ptr<CancelAnswer>& answer);

class PrinterDC : public DeviceContext {
 public:
  PrinterDC(std::shared_ptr<Surface> page, PrinterSetup setup, HMODULE ui, std::unique_ptr<GraphicsDriver> driver,
            std::unique_ptr<DeviceState> state, std::shared_ptr<CancelAnswer> cancel)
      : DeviceContext(page), page_(std::move(page)), setup_(std::move(setup)), ui_(ui), driver_(std::move(driver)), state_(std::move(state)),
        cancel_(std::move(cancel)) {}
  ~PrinterDC() override { Close(); }

  HDC handle = nullptr;

  // The UI DLL's DrvDocumentEvent; DOCUMENTEVENT_UNSUPPORTED without one.
  int Event(int escape, ULONG inSize = 0, PVOID in = nullptr, ULONG outSize = 0, PVOID out = nullptr) {
    return DocumentEvent(ui_, setup_.connection->Handle(), handle, escape, inSize, in, outSize, out);
  }
  static int DocumentEvent(HMODULE ui, HANDLE printer, HDC dc, int escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
    auto event = ui ? reinterpret_cast<PFN_DrvDocumentEvent>(reinterpret_cast<void*>(GetProcAddress(ui, "DrvDocumentEvent"))) : nullptr;
    return event ? event(printer, dc, escape, inSize, in, outSize, out) : DOCUMENTEVENT_UNSUPPORTED;
  }

  int StartDocument(const DOCINFOW& info) {
    if (inDocument_ || !Ready()) return SP_ERROR;
    const DOCINFOW* pointer = &info;
    if (Event(DOCUMENTEVENT_STARTDOCPRE, sizeof(pointer), &pointer) == DOCUMENTEVENT_FAILURE) return SP_ERROR;
    DWORD job = setup_.connection->StartJob(info, Devmode());
    if (job == 0) return SP_ERROR;
    cancel_->Forget();
    std::u16string name = info.lpszDocName ? info.lpszDocName : u"";
    auto start = driver_->Function<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    if (start && !start(state_->surface(), name.data(), job)) {
      setup_.connection->AbortJob();
      return SP_ERROR;
    }
    inDocument_ = true;
    LONG id = static_cast<LONG>(job);
    Event(DOCUMENTEVENT_STARTDOCPOST, sizeof(id), &id);
    return static_cast<int>(job);
  }

  int StartPageOfDocument() {
    if (!inDocument_ || inPage_) return SP_ERROR;
    Event(DOCUMENTEVENT_STARTPAGE);
    // Drawing through the driver leaves the page image as it was made: white.
    if (!DrawsThroughDriver()) {
      DWORD white = page_->RawOf(RGB(255, 255, 255));
      for (LONG y = 0; y < page_->height(); ++y) page_->FillRow(y, 0, page_->width(), white);
    }
    drawing_.Clear();
    setup_.connection->StartJobPage();
    cancel_->Forget();
    if (!StartDriverPage(*state_)) return SP_ERROR;
    inPage_ = true;
    if (!Banded(*state_)) drawing_.DrawNow(state_.get());
    return 1;
  }

  int EndPageOfDocument() {
    if (!inPage_) return SP_ERROR;
    Event(DOCUMENTEVENT_ENDPAGE);
    inPage_ = false;
    drawing_.DrawNow(nullptr);
    cancel_->Forget();
    bool sent = SendDriverPage(*state_, *page_, DrawsThroughDriver() ? &drawing_ : nullptr);
    drawing_.Clear();
    setup_.connection->EndJobPage();
    return sent ? 1 : SP_ERROR;
  }

  int EndDocument() {
    if (!inDocument_) return SP_ERROR;
    Event(DOCUMENTEVENT_ENDDOCPRE);
    bool ok = !inPage_ || EndPageOfDocument() > 0;
    cancel_->Forget();
    auto end = driver_->Function<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
    if (end && !end(state_->surface(), 0)) ok = false;
    inDocument_ = false;
    if (!setup_.connection->EndJob()) ok = false;
    Event(DOCUMENTEVENT_ENDDOCPOST);
    return ok ? 1 : SP_ERROR;
  }

  int AbortDocument() {
    if (!inDocument_) return SP_ERROR;
    Event(DOCUMENTEVENT_ABORTDOC);
    // The driver sees the cancel through EngCheckAbort while it ends the document.
    state_->device().aborted = true;
    if (auto end = driver_->Function<PFN_DrvEndDoc>(INDEX_DrvEndDoc)) end(state_->surface(), ED_ABORTDOC);
    state_->device().aborted = false;
    setup_.connection->AbortJob();
    inDocument_ = inPage_ = false;
    drawing_.DrawNow(nullptr);
    return 1;
  }

  int Escape(int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output) {
    if (!Ready() || inputSize < 0 || outputSize < 0) return 0;
    DOCEVENT_ESCAPE event{escape, inputSize, const_cast<char*>(input)};
    Event(DOCUMENTEVENT_ESCAPE, sizeof(event), &event);
    auto escapeHook = driver_->Function<PFN_DrvEscape>(INDEX_DrvEscape);
    if (!escapeHook) return 0;
    return static_cast<int>(escapeHook(state_->surface(), static_cast<ULONG>(escape), static_cast<ULONG>(inputSize), const_cast<char*>(input),
                                       static_cast<ULONG>(outputSize), output));
  }

  bool Reset(const DEVMODEW* devmode) {
    if (inPage_ || !Ready()) return false;
    const DEVMODEW* in = devmode;
    DEVMODEW* out = nullptr;
    if (Event(DOCUMENTEVENT_RESETDCPRE, sizeof(in), &in, sizeof(out), &out) == DOCUMENTEVENT_FAILURE) return false;
    const DEVMODEW* chosen = out ? out : devmode;
    auto next = DeviceState::Enable(*driver_, chosen, setup_.deviceName, setup_.connection->Handle(), CancelTest(cancel_));
    if (!next) return false;
    auto reset = driver_->Function<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    if (reset && !reset(state_->dhpdev(), next->dhpdev())) return false;
    state_ = std::move(next);  // the old device state is disabled here
    if (chosen) {
      setup_.devmode.assign(reinterpret_cast<const BYTE*>(chosen), reinterpret_cast<const BYTE*>(chosen) + chosen->dmSize + chosen->dmDriverExtra);
      setup_.connection->ResetDevmode(chosen);
    }
    bool ok = state_->EnableSurface();
    if (auto page = ok ? MakePageImage(*state_) : nullptr) {
      page_ = page;
      ReplaceSurface(std::move(page));
    } else {
      ok = false;
    }
    if (!ok) {
      // The old device state is gone and the new one has no surface: the DC
      // can draw no more, and a document in progress is abandoned.
      state_.reset();
      if (inDocument_) setup_.connection->AbortJob();
      inDocument_ = false;
      return false;
    }
    Event(DOCUMENTEVENT_RESETDCPOST, sizeof(chosen), &chosen);
    return true;
  }

  std::optional<int> DeviceCaps(int index) const override {
    if (!state_) return std::nullopt;
    const GDIINFO& g = state_->gdiInfo();
    switch (index) {
      case TECHNOLOGY: return static_cast<int>(g.ulTechnology);
      case HORZSIZE: return static_cast<int>(g.ulHorzSize);
      case VERTSIZE: return static_cast<int>(g.ulVertSize);
      case HORZRES: return static_cast<int>(g.ulHorzRes);
      case VERTRES: return static_cast<int>(g.ulVertRes);
      case BITSPIXEL: return static_cast<int>(g.cBitsPixel);
      case PLANES: return static_cast<int>(g.cPlanes);
      case NUMCOLORS: return static_cast<int>(g.ulNumColors);
      case LOGPIXELSX: return static_cast<int>(g.ulLogPixelsX);
      case LOGPIXELSY: return static_cast<int>(g.ulLogPixelsY);
      case ASPECTX: return static_cast<int>(g.ulAspectX);
      case ASPECTY: return static_cast<int>(g.ulAspectY);
      case ASPECTXY: return static_cast<int>(g.ulAspectXY);
      case PHYSICALWIDTH: return g.szlPhysSize.cx;
      case PHYSICALHEIGHT: return g.szlPhysSize.cy;
      case PHYSICALOFFSETX: return g.ptlPhysOffset.x;
      case PHYSICALOFFSETY: return g.ptlPhysOffset.y;
      case TEXTCAPS: return static_cast<int>(g.flTextCaps);
      default: return std::nullopt;
    }
  }

  // Drawing reaches the driver's hooks when its surface hooks any; else GDI draws the page image.
  DeviceDrawing* Drawing() override { return DrawsThroughDriver() ? &drawing_ : nullptr; }

  void BeforeDelete() override {
    if (inDocument_) AbortDocument();
    if (setup_.connection) Event(DOCUMENTEVENT_DELETEDC);
    Close();
  }

 private:
  bool Ready() const { return state_ && state_->surface(); }
  bool DrawsThroughDriver() const { return Ready() && DriverDraws(*state_); }
  const DEVMODEW* Devmode() const { return setup_.devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(setup_.devmode.data()); }

  void Close() {
    drawing_.DrawNow(nullptr);
    state_.reset();
    driver_.reset();
    if (ui_) FreeLibrary(ui_);
    ui_ = nullptr;
    setup_.connection.reset();
  }

  std::shared_ptr<Surface> page_;
  PrinterSetup setup_;
  HMODULE ui_;
  std::unique_ptr<GraphicsDriver> driver_;
  std::unique_ptr<DeviceState> state_;
  std::shared_ptr<CancelAnswer> cancel_;
  DriverDrawing drawing_;
  bool inDocument_ = false;
  bool inPage_ = false;
};

std::function<bool()> CancelTest(const std::shared_ptr<CancelAnswer>& answer) {
  return [answer] { return answer->Cancelled(); };
}

std::shared_ptr<PrinterDC> PrinterOf(HDC dc) {
  auto printer = std::dynamic_pointer_cast<PrinterDC>(LookupObject(dc));
  if (!printer) SetLastError(ERROR_INVALID_HANDLE);
  return printer;
}

}  // namespace

HDC CreatePrinterDC(PrinterSetup setup) {
  if (!setup.connection) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HMODULE ui = setup.uiDll.empty() ? nullptr : LoadLibraryW(setup.uiDll.c_str());
  auto* devmode = setup.devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(setup.devmode.data());
  DOCEVENT_CREATEDCPRE pre{nullptr, setup.deviceName.data(), devmode, FALSE};
  DEVMODEW* chosen = nullptr;
  auto fail = [&](DWORD error) -> HDC {
    if (ui) FreeLibrary(ui);
    SetLastError(error);
    return nullptr;
  };
  if (PrinterDC::DocumentEvent(ui, setup.connection->Handle(), nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(pre), &pre, sizeof(chosen), &chosen) ==
      DOCUMENTEVENT_FAILURE)
    return fail(ERROR_INVALID_PARAMETER);
  if (chosen) setup.devmode.assign(reinterpret_cast<BYTE*>(chosen), reinterpret_cast<BYTE*>(chosen) + chosen->dmSize + chosen->dmDriverExtra);
  devmode = setup.devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(setup.devmode.data());

  auto driver = GraphicsDriver::Load(setup.graphicsDll);
  if (!driver) return fail(GetLastError());
  auto cancel = std::make_shared<CancelAnswer>(*setup.connection);
  auto state = DeviceState::Enable(*driver, devmode, setup.deviceName, setup.connection->Handle(), CancelTest(cancel));
  if (!state || !state->EnableSurface()) return fail(ERROR_INVALID_PARAMETER);
  auto page = MakePageImage(*state);
  if (!page) return fail(ERROR_NOT_ENOUGH_MEMORY);
  auto dc = std::make_shared<PrinterDC>(std::move(page), std::move(setup), ui, std::move(driver), std::move(state), std::move(cancel));
  dc->handle = static_cast<HDC>(InsertObject(dc));
  DEVMODEW* post = devmode;
  dc->Event(DOCUMENTEVENT_CREATEDCPOST, sizeof(post), &post);
  return dc->handle;
}

}  // namespace korla::gdi::printer

using namespace korla::gdi::printer;

int WINAPI StartDocW(HDC dc, const DOCINFOW* info) {
  auto printer = PrinterOf(dc);
  if (!printer || !info) return SP_ERROR;
  return printer->StartDocument(*info);
}

int WINAPI EndDoc(HDC dc) {
  auto printer = PrinterOf(dc);
  return printer ? printer->EndDocument() : SP_ERROR;
}

int WINAPI AbortDoc(HDC dc) {
  auto printer = PrinterOf(dc);
  return printer ? printer->AbortDocument() : SP_ERROR;
}

int WINAPI StartPage(HDC dc) {
  auto printer = PrinterOf(dc);
  return printer ? printer->StartPageOfDocument() : SP_ERROR;
}

int WINAPI EndPage(HDC dc) {
  auto printer = PrinterOf(dc);
  return printer ? printer->EndPageOfDocument() : SP_ERROR;
}

HDC WINAPI ResetDCW(HDC dc, const DEVMODEW* devmode) {
  auto printer = PrinterOf(dc);
  return printer && printer->Reset(devmode) ? dc : nullptr;
}

int WINAPI ExtEscape(HDC dc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output) {
  auto printer = PrinterOf(dc);
  return printer ? printer->Escape(escape, inputSize, input, outputSize, output) : 0;
}

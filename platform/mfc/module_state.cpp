#include "platform/mfc/module_state.h"

#include "platform/kernel/module.h"

namespace {

thread_local AFX_MODULE_STATE* current = nullptr;

}  // namespace

namespace korla::mfc {

AFX_MODULE_STATE* ProgramModuleState() {
  static AFX_MODULE_STATE* state = [] {
    auto* s = new AFX_MODULE_STATE;
    s->m_hCurrentInstanceHandle = s->m_hCurrentResourceHandle = GetModuleHandleW(nullptr);
    return s;
  }();
  return state;
}

}  // namespace korla::mfc

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : previous_(current) { current = state; }

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { current = previous_; }

AFX_MODULE_STATE* AfxGetModuleState() { return current ? current : korla::mfc::ProgramModuleState(); }

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }

void AfxSetResourceHandle(HINSTANCE resources) { AfxGetModuleState()->m_hCurrentResourceHandle = resources; }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

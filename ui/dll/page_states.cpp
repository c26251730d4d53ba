#include "ui/dll/page_states.h"

#include <memory>
#include <new>

#include "ui/pages/main_page_state.h"

namespace korla::ui {
namespace {

// Each thread has its own table, so sheets on two threads never share a state.
struct PageStateTable {
  std::unique_ptr<MainPageState> Main;
  std::unique_ptr<PaperPageState> Paper;
};

thread_local PageStateTable t_states;

}  // namespace

MainPageState* GetMainPageState() {
  if (!t_states.Main) t_states.Main.reset(new (std::nothrow) MainPageState);
  return t_states.Main.get();
}

PaperPageState* GetPaperPageState() {
  if (!t_states.Paper) t_states.Paper.reset(new (std::nothrow) PaperPageState);
  return t_states.Paper.get();
}

void DestroyPageStates() {
  t_states.Main.reset();
  t_states.Paper.reset();
}

}  // namespace korla::ui

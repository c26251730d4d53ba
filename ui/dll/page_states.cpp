#include "ui/dll/page_states.h"

#include <memory>
#include <new>

#include "ui/pages/advanced_dialog.h"
#include "ui/pages/custom_paper_dialog.h"
#include "ui/pages/layout_page.h"
#include "ui/pages/main_page_state.h"
#include "ui/pages/paper_page.h"
#include "ui/pages/watermark_editors.h"
#include "ui/pages/watermark_page.h"

namespace korla::ui {
namespace {

// Each thread has its own table, so sheets on two threads never share a state.
struct PageStateTable {
  std::unique_ptr<MainPageState> Main;
  std::unique_ptr<PaperPageState> Paper;
  std::unique_ptr<LayoutPageState> Layout;
  std::unique_ptr<CustomPaperDlgState> CustomPaper;
  std::unique_ptr<AdvancedDlgState> Advanced;
  std::unique_ptr<WatermarkPageState> Watermark;
  // The editors outlive their dialogs: the next one on the thread reuses them.
  std::unique_ptr<TextWatermarkEditor> TextEditor;
  std::unique_ptr<ImageWatermarkEditor> ImageEditor;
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

LayoutPageState* GetLayoutPageState() {
  if (!t_states.Layout) t_states.Layout.reset(new (std::nothrow) LayoutPageState);
  return t_states.Layout.get();
}

CustomPaperDlgState* GetCustomPaperDlgState() {
  if (!t_states.CustomPaper) t_states.CustomPaper.reset(new (std::nothrow) CustomPaperDlgState);
  return t_states.CustomPaper.get();
}

AdvancedDlgState* GetAdvancedDlgState() {
  if (!t_states.Advanced) t_states.Advanced.reset(new (std::nothrow) AdvancedDlgState);
  return t_states.Advanced.get();
}

WatermarkPageState* GetWatermarkPageState() {
  if (!t_states.Watermark) t_states.Watermark.reset(new (std::nothrow) WatermarkPageState);
  return t_states.Watermark.get();
}

TextWatermarkEditor* GetTextWatermarkEditor() {
  if (!t_states.TextEditor) t_states.TextEditor.reset(new (std::nothrow) TextWatermarkEditor);
  return t_states.TextEditor.get();
}

ImageWatermarkEditor* GetImageWatermarkEditor() {
  if (!t_states.ImageEditor) t_states.ImageEditor.reset(new (std::nothrow) ImageWatermarkEditor);
  return t_states.ImageEditor.get();
}

void DestroyPageStates() {
  t_states.Main.reset();
  t_states.Paper.reset();
  t_states.Layout.reset();
  t_states.CustomPaper.reset();
  t_states.Advanced.reset();
  t_states.Watermark.reset();
}

}  // namespace korla::ui

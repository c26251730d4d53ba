// The page states of the pages and dialogs of the driver UI: one per page
// kind and thread, made on first use.
#pragma once

namespace korla::ui {

struct MainPageState;
struct LayoutPageState;
struct PaperPageState;
struct CustomPaperDlgState;
struct AdvancedDlgState;
struct WatermarkPageState;
struct TextWatermarkEditor;
struct ImageWatermarkEditor;

// The calling thread's main page state, made when missing; null when it
// cannot be made.
MainPageState* GetMainPageState();
PaperPageState* GetPaperPageState();
LayoutPageState* GetLayoutPageState();
CustomPaperDlgState* GetCustomPaperDlgState();
AdvancedDlgState* GetAdvancedDlgState();
WatermarkPageState* GetWatermarkPageState();
TextWatermarkEditor* GetTextWatermarkEditor();
ImageWatermarkEditor* GetImageWatermarkEditor();

// Destroys the calling thread's states of the document sheet's pages (the
// sheet is gone).
void DestroyPageStates();

}  // namespace korla::ui

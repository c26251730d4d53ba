// Owner-drawn controls bound to objects of derived control classes: the
// parent's WM_MEASUREITEM and WM_DRAWITEM reach their MeasureItem and DrawItem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"

namespace {

namespace automation = korla::automation;

struct Drawn {
  std::string what;
  int item;
  UINT state;
};
std::vector<std::string> measured;  // "what item" in order
std::vector<Drawn> drawn;

Drawn Drawing(const char* what, const DRAWITEMSTRUCT* item) {
  return Drawn{what, static_cast<int>(item->itemID), item->itemState};
}

bool WasDrawn(const std::string& what, int item, UINT state) {
  return std::any_of(drawn.begin(), drawn.end(), [&](const Drawn& d) { return d.what == what && d.item == item && d.state == state; });
}

class CPaperCombo : public CComboBox {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT item) override {
    measured.push_back("combo " + std::to_string(static_cast<int>(item->itemID)));
    item->itemHeight = 30 + item->itemID;
  }
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(Drawing("combo", item)); }
};

// Rows as high as the list's font, as a program measures them.
class CPrinterList : public CListCtrl {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT item) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), sizeof font, &font);
    measured.push_back("list " + std::to_string(static_cast<int>(item->itemID)));
    item->itemHeight = static_cast<UINT>(std::abs(font.lfHeight) + 4);
  }
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(Drawing("list", item)); }

 protected:
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPrinterList, CListCtrl)
ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

class CSkinButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(Drawing("button", item)); }
};

class CPictureStatic : public CStatic {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(Drawing("static", item)); }
};

class COwnerDrawnDlg : public CDialog {
 public:
  COwnerDrawnDlg() : CDialog(311) {}
  ~COwnerDrawnDlg() override { DeleteObject(font_); }
  LONG rowHeight = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1020, combo_);
    DDX_Control(dx, 1021, list_);
    DDX_Control(dx, 1022, button_);
    DDX_Control(dx, 1023, picture_);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    combo_.AddString(u"Letter");
    combo_.AddString(u"A4");
    combo_.SetCurSel(0);
    list_.InsertColumn(0, u"Printer", 0, 120);
    list_.InsertItem(0, u"Office");
    // A new font, and the list told that it moved so that it measures its rows again.
    font_ = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    list_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    CRect r;
    list_.GetClientRect(&r);
    WINDOWPOS position{list_.m_hWnd, nullptr, 0, 0, r.Width(), r.Height(), 0x216};
    list_.SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    return TRUE;
  }
  void OnOK() override {
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    list_.SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    rowHeight = row.bottom - row.top;
    CDialog::OnOK();
  }

 private:
  CPaperCombo combo_;
  CPrinterList list_;
  CSkinButton button_;
  CPictureStatic picture_;
  HFONT font_ = nullptr;
};

class OwnerDrawnClasses : public korla::testing::MachineTest {};

TEST_F(OwnerDrawnClasses, MeasureAndDrawTheirControlsThroughReflection) {
  measured.clear();
  drawn.clear();
  COwnerDrawnDlg dialog;
  INT_PTR result = 0;
  std::thread ui([&] { result = dialog.DoModal(); });
  HWND window = automation::WaitForWindow(nullptr, u"Owner Drawn Classes");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(automation::Settle(window));
  EXPECT_TRUE(automation::SavePicture(window, machine_.root() / "owner_drawn_classes.png"));
  EXPECT_TRUE(automation::Click(window, IDOK));
  ui.join();

  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(measured, (std::vector<std::string>{"combo 0", "combo 1", "list 0"}))
      << "the heights asked while the dialog was made went to the dialog: its objects were not bound yet";
  EXPECT_EQ(dialog.rowHeight, 24) << "the font's height and 4";
  EXPECT_TRUE(WasDrawn("combo", 0, ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS)) << "the focused field";
  EXPECT_TRUE(WasDrawn("list", 0, 0));
  EXPECT_TRUE(WasDrawn("button", 0, 0));
  EXPECT_TRUE(WasDrawn("static", 0, 0));
}

}  // namespace

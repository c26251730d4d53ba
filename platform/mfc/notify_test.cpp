#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/mfc.h"
#include "platform/testing/temp_machine.h"

namespace {

constexpr UINT kActivate = static_cast<UINT>(-114);
constexpr UINT kClick = static_cast<UINT>(-2);

// A control that handles its own activations and leaves clicks to its parent.
class CActivating : public CWnd {
 public:
  int activations = 0;

 protected:
  void OnActivate(NMHDR*, LRESULT* result) {
    ++activations;
    *result = 7;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CActivating, CWnd)
ON_NOTIFY_REFLECT(kActivate, &CActivating::OnActivate)
END_MESSAGE_MAP()

class CParent : public CWnd {
 public:
  std::vector<UINT_PTR> clicked;

 protected:
  void OnClick(NMHDR* header, LRESULT* result) {
    clicked.push_back(header->idFrom);
    *result = 3;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CParent, CWnd)
ON_NOTIFY(kClick, 20, &CParent::OnClick)
ON_NOTIFY(kActivate, 20, &CParent::OnClick)
END_MESSAGE_MAP()

class Notifications : public korla::testing::MachineTest {
 protected:
  LRESULT Notify(UINT code, UINT_PTR id) {
    NMHDR header{child.m_hWnd, id, code};
    return parent.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
  }
  CParent parent;
  CActivating child;
};

TEST_F(Notifications, GoToTheReflectingControlFirstThenToTheParentsEntryForTheirId) {
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
  ASSERT_TRUE(child.CreateEx(0, nullptr, u"", WS_CHILD, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(20)));
  EXPECT_EQ(Notify(kActivate, 20), 7);
  EXPECT_EQ(child.activations, 1);
  EXPECT_TRUE(parent.clicked.empty());
  EXPECT_EQ(Notify(kClick, 20), 3);
  EXPECT_EQ(Notify(kClick, 21), 0);  // no entry for that id
  EXPECT_EQ(parent.clicked, std::vector<UINT_PTR>{20});
}

}  // namespace

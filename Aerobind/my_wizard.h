// The Wi-Fi wizard, dialog 140: the frame the program runs modally. The
// pages and navigation come with the wizard's own code; the frame shows its
// caption and banner.
#pragma once

#include "platform/mfc/mfc.h"

namespace aerobind {

class CMyWizard : public CDialog {
 public:
  static constexpr UINT kTemplate = 140;
  CMyWizard() : CDialog(kTemplate) {}

  CString m_caption;  // from the command line; empty when none was given

 protected:
  BOOL OnInitDialog() override;
};

}  // namespace aerobind

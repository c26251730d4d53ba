#include "platform/kernel/system_texts.h"

#include <array>

#include "platform/kernel/locale.h"

namespace korla::system_texts {
namespace {

struct Texts {
  std::u16string_view english, chinese;
};

// In the order of the Text enumeration.
constexpr std::array kTexts{
    Texts{u"OK", u"\u786E\u5B9A"},                                  // 确定
    Texts{u"Cancel", u"\u53D6\u6D88"},                              // 取消
    Texts{u"&Yes", u"\u662F(&Y)"},                                  // 是
    Texts{u"&No", u"\u5426(&N)"},                                   // 否
    Texts{u"&Abort", u"\u4E2D\u6B62(&A)"},                          // 中止
    Texts{u"&Retry", u"\u91CD\u8BD5(&R)"},                          // 重试
    Texts{u"&Ignore", u"\u5FFD\u7565(&I)"},                         // 忽略
    Texts{u"&Try Again", u"\u91CD\u8BD5(&T)"},                      // 重试
    Texts{u"&Continue", u"\u7EE7\u7EED(&C)"},                       // 继续
    Texts{u"Error", u"\u9519\u8BEF"},                               // 错误
    Texts{u"&Apply", u"\u5E94\u7528(&A)"},                          // 应用
    Texts{u"&Help", u"\u5E2E\u52A9(&H)"},                           // 帮助
    Texts{u"Close", u"\u5173\u95ED"},                               // 关闭
    Texts{u"< &Back", u"< \u4E0A\u4E00\u6B65(&B)"},                 // 上一步
    Texts{u"&Next >", u"\u4E0B\u4E00\u6B65(&N) >"},                 // 下一步
    Texts{u"Finish", u"\u5B8C\u6210"},                              // 完成
    Texts{u"&Restore", u"\u8FD8\u539F(&R)"},                        // 还原
    Texts{u"&Move", u"\u79FB\u52A8(&M)"},                           // 移动
    Texts{u"&Size", u"\u5927\u5C0F(&S)"},                           // 大小
    Texts{u"Mi&nimize", u"\u6700\u5C0F\u5316(&N)"},                 // 最小化
    Texts{u"Ma&ximize", u"\u6700\u5927\u5316(&X)"},                 // 最大化
    Texts{u"&Close\tAlt+F4", u"\u5173\u95ED(&C)\tAlt+F4"},          // 关闭
    Texts{u"Open", u"\u6253\u5F00"},                                // 打开
    Texts{u"The folder does not exist.", u"\u6587\u4EF6\u5939\u4E0D\u5B58\u5728\u3002"},  // 文件夹不存在。
    Texts{u"The file name is not valid.", u"\u6587\u4EF6\u540D\u65E0\u6548\u3002"},       // 文件名无效。
    // 路径不存在。请检查路径，然后重试。
    Texts{u"The path does not exist.\nCheck the path and try again.",
          u"\u8DEF\u5F84\u4E0D\u5B58\u5728\u3002\n\u8BF7\u68C0\u67E5\u8DEF\u5F84\uFF0C\u7136\u540E\u91CD\u8BD5\u3002"},
    // 找不到文件。请检查文件名，然后重试。
    Texts{u"The file was not found.\nCheck the file name and try again.",
          u"\u627E\u4E0D\u5230\u6587\u4EF6\u3002\n\u8BF7\u68C0\u67E5\u6587\u4EF6\u540D\uFF0C\u7136\u540E\u91CD\u8BD5\u3002"},
    Texts{u"%s Properties", u"%s \u5C5E\u6027"},                             // 属性
    Texts{u"%s Printing Preferences", u"%s \u6253\u5370\u9996\u9009\u9879"},  // 打印首选项
    Texts{u"%s Printing Defaults", u"%s \u6253\u5370\u9ED8\u8BA4\u503C"},     // 打印默认值
};
static_assert(kTexts.size() == static_cast<std::size_t>(Text::kPrintingDefaultsTitle) + 1);

bool ChineseMachine() {
  const LANGID language = GetUserDefaultUILanguage();
  return language == 0x0804 || language == 0x1004;  // Chinese (PRC), Chinese (Singapore)
}

}  // namespace

std::u16string_view Of(Text text) {
  const Texts& texts = kTexts[static_cast<std::size_t>(text)];
  return ChineseMachine() ? texts.chinese : texts.english;
}

std::u16string Title(Text title, std::u16string_view name) {
  std::u16string text(Of(title));
  if (const auto at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, name);
  return text;
}

}  // namespace korla::system_texts

#include "platform/resources/activation_context.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/kernel/errors.h"
#include "platform/resources/resources.h"
#include "platform/resources/test_modules.h"
#include "platform/testing/temp_machine.h"

using namespace korla::resources;
using namespace korla::resources::testing;

namespace {

class ActivationContexts : public korla::testing::MachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(korla::kernel::InstallProgram(BuiltModule("ResManifests.dll"), u"C:\\Windows\\System32\\ResManifests.dll"));
  }
  void TearDown() override { FailActivationContexts(false); }

  static HANDLE Create(LPCWSTR resource, LPCWSTR source = u"ResManifests.dll", DWORD flags = ACTCTX_FLAG_RESOURCE_NAME_VALID) {
    ACTCTXW request{sizeof(ACTCTXW), flags, source, 0, 0, nullptr, resource, nullptr, nullptr};
    return CreateActCtxW(&request);
  }
  static HANDLE Current() {
    HANDLE context = nullptr;
    EXPECT_TRUE(GetCurrentActCtx(&context));
    if (context) ReleaseActCtx(context);
    return context;
  }
};

TEST_F(ActivationContexts, MadeFromAModulesManifestResource) {
  struct Case {
    const char* what;
    LPCWSTR source;
    LPCWSTR resource;
    DWORD flags;
    DWORD error;  // 0: made
  };
  for (const Case& c : {Case{"resource 2", u"ResManifests.dll", MAKEINTRESOURCEW(2), ACTCTX_FLAG_RESOURCE_NAME_VALID, 0},
                        Case{"resource 1 by default", u"ResManifests.dll", nullptr, 0, 0},
                        Case{"no such resource", u"ResManifests.dll", MAKEINTRESOURCEW(9), ACTCTX_FLAG_RESOURCE_NAME_VALID,
                             ERROR_RESOURCE_NAME_NOT_FOUND},
                        Case{"not an assembly manifest", u"ResManifests.dll", MAKEINTRESOURCEW(3),
                             ACTCTX_FLAG_RESOURCE_NAME_VALID, ERROR_SXS_CANT_GEN_ACTCTX},
                        Case{"no such module", u"Absent.dll", MAKEINTRESOURCEW(2), ACTCTX_FLAG_RESOURCE_NAME_VALID,
                             ERROR_MOD_NOT_FOUND},
                        Case{"no source", nullptr, MAKEINTRESOURCEW(2), ACTCTX_FLAG_RESOURCE_NAME_VALID,
                             ERROR_INVALID_PARAMETER}}) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    HANDLE context = Create(c.resource, c.source, c.flags);
    if (c.error == 0) {
      ASSERT_NE(context, INVALID_HANDLE_VALUE);
      ReleaseActCtx(context);
    } else {
      EXPECT_EQ(context, INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

TEST_F(ActivationContexts, ALoadedModuleServesAsSource) {
  HMODULE module = LoadLibraryW(u"ResManifests.dll");
  ASSERT_NE(module, nullptr);
  ACTCTXW request{sizeof(ACTCTXW), ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID, nullptr, 0, 0,
                  nullptr, MAKEINTRESOURCEW(2), nullptr, module};
  HANDLE context = CreateActCtxW(&request);
  EXPECT_NE(context, INVALID_HANDLE_VALUE);
  ReleaseActCtx(context);
  FreeLibrary(module);
  request.cbSize = 40;
  EXPECT_EQ(CreateActCtxW(&request), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ActivationContexts, ActivationsNestPerThreadAndUnwindInOrder) {
  HANDLE outer = Create(MAKEINTRESOURCEW(2));
  HANDLE inner = Create(MAKEINTRESOURCEW(1));
  ASSERT_NE(outer, INVALID_HANDLE_VALUE);
  ASSERT_NE(inner, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Current(), nullptr);
  ULONG_PTR first = 0, second = 0;
  ASSERT_TRUE(ActivateActCtx(outer, &first));
  ASSERT_TRUE(ActivateActCtx(inner, &second));
  EXPECT_NE(first, second);
  EXPECT_EQ(Current(), inner);
  std::thread([outer] {
    EXPECT_EQ(Current(), nullptr);  // another thread has its own stack
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(outer, &cookie));
    EXPECT_EQ(Current(), outer);
    EXPECT_TRUE(DeactivateActCtx(0, cookie));
  }).join();

  // The outer one cannot leave before the inner one unless forced.
  EXPECT_FALSE(DeactivateActCtx(0, first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_EARLY_DEACTIVATION));
  EXPECT_EQ(Current(), inner);
  EXPECT_FALSE(DeactivateActCtx(0, 12345678));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_INVALID_DEACTIVATION));

  // A released context stays alive while it is active.
  ReleaseActCtx(inner);
  EXPECT_EQ(Current(), inner);
  EXPECT_TRUE(DeactivateActCtx(0, second));
  EXPECT_EQ(Current(), outer);
  ULONG_PTR third = 0;
  EXPECT_FALSE(ActivateActCtx(inner, &third));  // gone once its last reference went
  EXPECT_TRUE(ActivateActCtx(outer, &third));
  EXPECT_TRUE(DeactivateActCtx(DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION, first));
  EXPECT_EQ(Current(), nullptr);
  ReleaseActCtx(outer);
}

TEST_F(ActivationContexts, TheTestSwitchMakesThemFail) {
  HANDLE context = Create(MAKEINTRESOURCEW(2));
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  FailActivationContexts(true);
  EXPECT_EQ(Create(MAKEINTRESOURCEW(2)), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_CANT_GEN_ACTCTX));
  ULONG_PTR cookie = 0;
  EXPECT_FALSE(ActivateActCtx(context, &cookie));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_CANT_GEN_ACTCTX));
  FailActivationContexts(false);
  EXPECT_TRUE(ActivateActCtx(context, &cookie));
  EXPECT_TRUE(DeactivateActCtx(0, cookie));
  ReleaseActCtx(context);
}

}  // namespace

// CObject and run-time class information: the class name, the base class and,
// for classes declared creatable, a factory, so that code can test what an
// object is and make objects from a class descriptor.
#pragma once

#include "platform/kernel/types.h"

class CObject;

struct KORLA_EXPORT CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();  // nullptr: not creatable
  CRuntimeClass* m_pBaseClass;       // nullptr only for CObject

  // A new object of this class, or nullptr when it is not creatable.
  CObject* CreateObject();
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class KORLA_EXPORT CObject {
 public:
  static const CRuntimeClass classCObject;

  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* cls) const;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(cls) (const_cast<CRuntimeClass*>(&cls::class##cls))

#define DECLARE_DYNAMIC(cls)                   \
 public:                                       \
  static const CRuntimeClass class##cls;       \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls) \
  DECLARE_DYNAMIC(cls)         \
  static CObject* CreateObject();

#define KORLA_IMPLEMENT_RUNTIMECLASS(cls, base, create)                                            \
  const CRuntimeClass cls::class##cls = {#cls, static_cast<int>(sizeof(cls)), 0xFFFF, create,     \
                                         RUNTIME_CLASS(base)};                                     \
  CRuntimeClass* cls::GetRuntimeClass() const { return RUNTIME_CLASS(cls); }

#define IMPLEMENT_DYNAMIC(cls, base) KORLA_IMPLEMENT_RUNTIMECLASS(cls, base, nullptr)

#define IMPLEMENT_DYNCREATE(cls, base)                    \
  CObject* cls::CreateObject() { return new cls; }       \
  KORLA_IMPLEMENT_RUNTIMECLASS(cls, base, cls::CreateObject)

// `object` as a `cls`, or nullptr when it is none.
#define DYNAMIC_DOWNCAST(cls, object) \
  ((object) && (object)->IsKindOf(RUNTIME_CLASS(cls)) ? static_cast<cls*>(object) : nullptr)

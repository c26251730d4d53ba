#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/mfc/object.h"

namespace {

class Shape : public CObject {
  DECLARE_DYNAMIC(Shape)
};
IMPLEMENT_DYNAMIC(Shape, CObject)

class Circle : public Shape {
  DECLARE_DYNCREATE(Circle)
 public:
  int radius = 7;
};
IMPLEMENT_DYNCREATE(Circle, Shape)

class Square : public Shape {
  DECLARE_DYNAMIC(Square)
};
IMPLEMENT_DYNAMIC(Square, Shape)

TEST(RuntimeClasses, KnowTheirNamesAndAncestry) {
  Circle circle;
  const CRuntimeClass* cls = circle.GetRuntimeClass();
  EXPECT_EQ(std::string(cls->m_lpszClassName), "Circle");
  EXPECT_EQ(cls->m_nObjectSize, static_cast<int>(sizeof(Circle)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(Circle)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(Shape)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(Square)));
  EXPECT_FALSE(RUNTIME_CLASS(Shape)->IsDerivedFrom(RUNTIME_CLASS(Circle)));
  const Square square;
  EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(Shape)));
  EXPECT_FALSE(square.IsKindOf(RUNTIME_CLASS(Circle)));
}

TEST(RuntimeClasses, CreateOnlyWhatIsDeclaredCreatable) {
  std::unique_ptr<CObject> made(RUNTIME_CLASS(Circle)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(Circle));
  Circle* circle = DYNAMIC_DOWNCAST(Circle, made.get());
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->radius, 7);
  EXPECT_EQ(DYNAMIC_DOWNCAST(Square, made.get()), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(Square)->CreateObject(), nullptr);
}

}  // namespace

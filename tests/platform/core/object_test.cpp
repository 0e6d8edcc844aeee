#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/object.h"

namespace {

TEST(ObjectTable, HandlesKeepResolvingWhileTheTableGrows) {
  // Enough objects to make the id table move in memory several times over.
  std::vector<std::unique_ptr<sg::Object>> many;
  std::vector<sg::Handle<sg::Object>> handles;
  for (int k = 0; k < 5000; ++k) {
    many.push_back(std::make_unique<sg::Object>());
    handles.emplace_back(many.back().get());
  }
  for (std::size_t k = 0; k < many.size(); ++k) ASSERT_EQ(handles[k].get(), many[k].get()) << "object " << k;
  many.resize(2500);
  for (std::size_t k = 0; k < handles.size(); ++k)
    ASSERT_EQ(handles[k].get(), k < 2500 ? many[k].get() : nullptr) << "object " << k;
}

TEST(ObjectTable, DestroyedCountMovesOnlyWhenSomethingDies) {
  const uint64_t before = sg::Object::destroyedCount();
  auto a = std::make_unique<sg::Object>();
  auto b = std::make_unique<sg::Object>();
  auto c = std::make_unique<sg::Object>();
  EXPECT_EQ(sg::Object::destroyedCount(), before) << "creating is not dying";
  a.reset();
  EXPECT_EQ(sg::Object::destroyedCount(), before + 1);
  // A new object in the freed slot is no death either.
  auto d = std::make_unique<sg::Object>();
  EXPECT_EQ(sg::Object::destroyedCount(), before + 1);
  b.reset();
  c.reset();
  EXPECT_EQ(sg::Object::destroyedCount(), before + 3);
}

}  // namespace

// TComponent: ownership and the order of deletion, names unique within the owner, FindComponent.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include <vcl/Classes.h>

namespace {

using vcl::TComponent;

// Tells when it is deleted.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::vector<std::string>& log, std::string name)
      : TComponent(owner), log_(log), name_(std::move(name)) {}
  ~Probe() override { log_.push_back(name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST(Component, OwnerDeletesWhatItOwnsLastFirst) {
  std::vector<std::string> log;
  auto* owner = new Probe(nullptr, log, "owner");
  auto* a = new Probe(owner, log, "a");
  new Probe(a, log, "a.child");
  new Probe(owner, log, "b");
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(a->Owner(), owner);
  delete owner;
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "b", "a", "a.child"}));
}

TEST(Component, DeletedFirstLeavesItsOwnersList) {
  std::vector<std::string> log;
  TComponent owner(nullptr);
  auto* a = new Probe(&owner, log, "a");
  auto* b = new Probe(&owner, log, "b");
  delete a;
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
}

TEST(Component, NamesAreIdentifiersUniqueWithinTheOwner) {
  TComponent owner(nullptr);
  TComponent* a = new TComponent(&owner);
  TComponent* b = new TComponent(&owner);
  a->SetName("ovWinFax1");
  EXPECT_EQ(owner.FindComponent("OVWINFAX1"), a);
  EXPECT_THROW(b->SetName("OvWinFax1"), vcl::EComponentError);
  EXPECT_THROW(b->SetName("1st"), vcl::EComponentError);
  EXPECT_THROW(b->SetName("a b"), vcl::EComponentError);
  EXPECT_EQ(b->Name(), "");
  b->SetName("_second2");
  EXPECT_EQ(b->Name(), "_second2");
  a->SetName("");
  EXPECT_EQ(owner.FindComponent("ovWinFax1"), nullptr);
}

// The owner's index of names follows every change of name and of owner.
TEST(Component, FindComponentFollowsRenamesRemovalsAndCase) {
  TComponent owner(nullptr), other(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Alpha_1");
  EXPECT_EQ(owner.FindComponent("ALPHA_1"), a);
  a->SetName("aLPHA_1");  // another case of the same name
  EXPECT_EQ(a->Name(), "aLPHA_1");
  EXPECT_EQ(owner.FindComponent("alpha_1"), a);
  a->SetName("Beta");
  EXPECT_EQ(owner.FindComponent("Alpha_1"), nullptr);
  EXPECT_EQ(owner.FindComponent("bEtA"), a);
  b->SetName("alpha_1");  // free again
  EXPECT_EQ(owner.FindComponent("ALPHA_1"), b);

  other.InsertComponent(a);  // leaves owner, keeps its name
  EXPECT_EQ(owner.FindComponent("Beta"), nullptr);
  EXPECT_EQ(other.FindComponent("BETA"), a);
  auto* c = new TComponent(&other);
  c->SetName("Alpha_1");
  EXPECT_THROW(owner.InsertComponent(c), vcl::EComponentError);  // owner has b of that name
  EXPECT_EQ(other.FindComponent("alpha_1"), c);

  delete b;
  EXPECT_EQ(owner.FindComponent("Alpha_1"), nullptr);
  a->SetName("");
  EXPECT_EQ(other.FindComponent("Beta"), nullptr);
  other.RemoveComponent(c);
  EXPECT_EQ(other.FindComponent("Alpha_1"), nullptr);
  EXPECT_EQ(c->Owner(), nullptr);
  delete c;
}

TEST(Component, NameAndTagArePublished) {
  TComponent c(nullptr);
  const auto props = vcl::GetPropList(c.ClassInfo());
  ASSERT_EQ(props.size(), 2u);
  EXPECT_STREQ(props[0]->Name, "Name");
  EXPECT_STREQ(props[1]->Name, "Tag");
  props[1]->SetOrd(c, 7);
  EXPECT_EQ(c.Tag(), 7);
  props[0]->SetStr(c, "Named");
  EXPECT_EQ(props[0]->GetStr(c), "Named");
}

// Many names in one owner, so that they crowd the index's slots: each one stays findable, in
// any case, through the index's growth and while the names around it are given up, changed and
// taken again; one given up is found no more.
TEST(Component, EveryNameStaysFindableThroughGrowthRenamesAndRemovals) {
  constexpr int kCount = 3000;
  TComponent owner(nullptr);
  std::vector<TComponent*> children;
  std::vector<std::string> names;
  for (int i = 0; i < kCount; ++i) {
    children.push_back(new TComponent(&owner));
    names.push_back((i % 2 == 0 ? "Child" : "cHILD") + std::to_string(i));
    children.back()->SetName(names.back());
  }
  auto upper = [](std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  auto expectIndex = [&](const char* when) {
    SCOPED_TRACE(when);
    int wrong = 0;
    for (int i = 0; i < kCount; ++i) {
      TComponent* expected = names[i].empty() ? nullptr : children[i];
      const std::string asked = names[i].empty() ? "Child" + std::to_string(i) : upper(names[i]);
      if (owner.FindComponent(asked) != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  };
  expectIndex("named");
  for (int i = 0; i < kCount; i += 3) {  // every third gives its name up, or leaves
    if (i % 2 == 0) {
      children[i]->SetName("");
    } else {
      owner.RemoveComponent(children[i]);
      delete children[i];
      children[i] = new TComponent(&owner);
    }
    EXPECT_EQ(owner.FindComponent(names[i]), nullptr);
    names[i].clear();
  }
  expectIndex("every third given up");
  for (int i = 1; i < kCount; i += 3) {  // every third takes a new name, or its own in capitals
    names[i] = i % 2 == 0 ? "Renamed" + std::to_string(i) : upper(names[i]);
    children[i]->SetName(names[i]);
  }
  expectIndex("every third renamed");
  for (int i = 0; i < kCount; i += 3) {  // the names given up are free again
    names[i] = "child" + std::to_string(i);
    children[i]->SetName(names[i]);
  }
  expectIndex("taken again");
  EXPECT_EQ(owner.ComponentCount(), kCount);
}

// A name changed only in case keeps its one entry: the component leaves the index whole when it
// gives the name up or leaves, and a refused name leaves its own as it was.
TEST(Component, ANameChangedOnlyInCaseLeavesTheIndexWhole) {
  TComponent owner(nullptr), other(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Alpha");
  a->SetName("ALPHA");
  b->SetName("Beta");
  EXPECT_THROW(b->SetName("alpha"), vcl::EComponentError);
  EXPECT_EQ(b->Name(), "Beta");
  EXPECT_EQ(owner.FindComponent("beta"), b);
  other.InsertComponent(a);
  EXPECT_EQ(owner.FindComponent("alpha"), nullptr);
  EXPECT_EQ(other.FindComponent("alpha"), a);
  b->SetName("aLpHa");
  EXPECT_EQ(owner.FindComponent("ALPHA"), b);
  b->SetName("alpha");
  b->SetName("");
  EXPECT_EQ(owner.FindComponent("Alpha"), nullptr);
  a->SetName("alphA");
  delete a;
  EXPECT_EQ(other.FindComponent("alpha"), nullptr);
  EXPECT_EQ(other.ComponentCount(), 0);
}

}  // namespace

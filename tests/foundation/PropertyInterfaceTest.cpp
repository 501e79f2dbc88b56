/*
 * Tests objects that expose their state as named text properties, so that code can list, read,
 * check and write them without knowing the class. The name rules come first, then the base object
 * with its single name property, reached both directly and through the interface. A small subclass
 * then adds a property of its own and passes other names down to the base. The last test copies
 * such an object using nothing but its property list.
 */
#include "foundation/PropertyInterface.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/TextCodec.h"

namespace {

TEST(ObjectName, ValidAndInvalidNames) {
  struct Case {
    const char* name;
    bool valid;
  };
  // A name starts with a letter or underscore and may end in one bracket, which holds either
  // digits or two such identifiers joined by a colon. So "Card[12]" and "Seat[a:b2]" pass, while
  // "Card[x]" lacks the colon and "a[1:b]" has a left part starting with a digit. GBK bytes are
  // refused as letters.
  const Case cases[] = {
      {"a", true},           {"_", true},          {"_a1", true},         {"Z9_z", true},
      {"Card[12]", true},    {"Card[0]", true},    {"Seat[a:b2]", true},  {"_x[_:_]", true},
      {"", false},           {"1a", false},        {"a b", false},        {"a-b", false},
      {"Card[", false},      {"Card[]", false},    {"Card[x]", false},    {"Card[1a]", false},
      {"a:b", false},        {"[1]", false},       {"a[1]]", false},      {"a[1][2]", false},
      {"a[1]x", false},      {"a]", false},        {"a[:b]", false},      {"a[b:]", false},
      {"a[b:c:d]", false},   {"a[1:b]", false},    {"a[b:1c]", false},    {"a[ 1]", false},
      {"a[-1]", false},      {"\xC5\xC6", false},  {"a\xC5\xC6", false},  {"a[\xC5\xC6:b]", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidObjectName(c.name), c.valid) << '"' << c.name << '"';
}

TEST(PropertyObject, SetNameFiresOnlyOnChange) {
  AbstractPropertyObject object;
  EXPECT_EQ(object.GetName(), "");
  object.SetName("quiet");  // no event set yet: nothing to call
  std::vector<std::string> events;
  object.SetOnNameChange([&](AbstractPropertyObject* sender, const std::string& oldName,
                             const std::string& newName) {
    EXPECT_EQ(sender, &object);
    // The new name is already stored when the event fires, so a handler may read it from the
    // sender.
    EXPECT_EQ(sender->GetName(), newName);
    events.push_back(oldName + ">" + newName);
  });
  // Same text as the current name, so no event follows; the list below starts with the change to
  // "Quiet".
  object.SetName("quiet");
  object.SetName("Quiet");  // the comparison is exact
  object.SetName("Card[3]");
  object.SetName("1 not checked here");
  EXPECT_EQ(events, (std::vector<std::string>{"quiet>Quiet", "Quiet>Card[3]",
                                              "Card[3]>1 not checked here"}));
}

TEST(PropertyObject, NamePropertyThroughTheInterface) {
  AbstractPropertyObject object;
  // The view is the same object, not a copy: values set through it below show up in object.
  IPropertyObject* view = object.QueryInterface<IPropertyObject>();
  ASSERT_NE(view, nullptr);
  const std::string name = Gbk("名称");
  EXPECT_EQ(NamePropName(), name);
  EXPECT_EQ(view->GetPropCount(), 1);
  // The base object answers with its one property for any of these indexes, even -1 and 99.
  // Callers therefore have to bound their loops by GetPropCount, as an index too large gives no
  // sign of it.
  for (int index : {0, 1, -1, 99}) EXPECT_EQ(view->GetPropName(index), name);
  EXPECT_EQ(view->GetPropKind(name), TPropKind::Text);
  EXPECT_EQ(view->GetPropClass(name), "AbstractPropertyObject");

  view->SetPropValue(name, "Seat[a:b2]");
  EXPECT_EQ(object.GetName(), "Seat[a:b2]");
  EXPECT_EQ(view->GetPropValue(name), "Seat[a:b2]");
  view->SetName("hand");
  EXPECT_EQ(view->GetName(), "hand");

  // The output is cleared even though the name has no extras, so old text cannot be taken for a
  // result.
  std::string extra = "stale";
  EXPECT_EQ(view->GetPropExtra(name, extra), 0);
  EXPECT_EQ(extra, "");
}

TEST(PropertyObject, CheckOfTheNameAndOfUnknownProperties) {
  AbstractPropertyObject object;
  object.SetName("kept");
  const std::string name = NamePropName();
  struct Case {
    std::string prop, value;
    bool ok;
  };
  // An unknown property is refused whatever the value: "a" would pass as a name, but not under
  // "X".
  const Case cases[] = {
      {name, "Card[12]", true},  {name, "Card[x]", false}, {name, "", false},
      {"名称", "a", false},       // a UTF-8 literal is not the client's GBK name
      {"X", "a", false},         {"", "a", false},
  };
  for (const Case& c : cases) {
    std::string value = c.value;
    EXPECT_EQ(object.CheckPropValue(c.prop, value), c.ok) << c.prop << "=" << c.value;
  }
  // A property the object does not have reads empty and ignores writes.
  EXPECT_EQ(object.GetPropValue("X"), "");
  object.SetPropValue("X", "changed");
  object.SetPropValue("名称", "changed");
  EXPECT_EQ(object.GetName(), "kept");
}

// A subclass lists its own property after the name and hands every other name down.
class Counter : public AbstractPropertyObject {
 public:
  int count = 0;
  static const std::string& CountProp() {
    // Built on the first call and kept, so the returned reference stays valid and the conversion
    // runs once.
    static const std::string prop = Gbk("数量");
    return prop;
  }
  int GetPropCount() override { return AbstractPropertyObject::GetPropCount() + 1; }
  std::string GetPropName(int index) override {
    // The subclass takes the index just after the base's properties, here 1. Counting from the
    // base's own number keeps the indexes in step if the base gains a property.
    return index == AbstractPropertyObject::GetPropCount() ? CountProp()
                                                           : AbstractPropertyObject::GetPropName(index);
  }
  TPropKind GetPropKind(const std::string& prop) override {
    return prop == CountProp() ? TPropKind::Number : AbstractPropertyObject::GetPropKind(prop);
  }
  std::string GetPropValue(const std::string& prop) override {
    // Names it does not know go down to the base, which answers for the name property and returns
    // empty text for the rest.
    return prop == CountProp() ? std::to_string(count) : AbstractPropertyObject::GetPropValue(prop);
  }
  void SetPropValue(const std::string& prop, const std::string& value) override {
    if (prop == CountProp()) {
      count = std::stoi(value);
      return;
    }
    AbstractPropertyObject::SetPropValue(prop, value);
  }
};

TEST(PropertyObject, SubclassRoundTripsEveryPropertyByName) {
  Counter counter;
  IPropertyObject& view = counter;
  ASSERT_EQ(view.GetPropCount(), 2);
  EXPECT_EQ(view.GetPropName(0), NamePropName());
  EXPECT_EQ(view.GetPropName(1), Counter::CountProp());
  EXPECT_EQ(view.GetPropKind(Counter::CountProp()), TPropKind::Number);
  EXPECT_EQ(view.GetPropKind(NamePropName()), TPropKind::Text);

  const std::pair<std::string, std::string> values[] = {{NamePropName(), "Seat[3]"},
                                                        {Counter::CountProp(), "42"}};
  for (const auto& [prop, value] : values) view.SetPropValue(prop, value);
  Counter copy;
  // Each value travels as text under its property name, so what GetPropValue returns must be
  // readable by SetPropValue: count goes from 42 to "42" and back to 42.
  for (int i = 0; i < view.GetPropCount(); ++i) {
    const std::string prop = view.GetPropName(i);
    copy.SetPropValue(prop, view.GetPropValue(prop));
  }
  EXPECT_EQ(copy.GetName(), "Seat[3]");
  EXPECT_EQ(copy.count, 42);
}

}  // namespace

#pragma once
// Property objects: named objects whose properties are listed, read, checked and written
// as text by their display names. Pictures, bitmap clips and sprites build on this, and
// animations described in text set a sprite's property through IPropertyObject by name.

#include <functional>
#include <string>
#include <string_view>

#include "foundation/unitInter.h"

// What GetPropKind answers. The numbers are stored in layout files and read by the
// layout editor, so they are fixed: a new kind takes a new number.
enum class TPropKind : int { Number = 0, Text = 2, FileName = 3, ObjectRef = 5 };

// The display name of the name property, "名称" in the client's text.
const std::string& NamePropName();

// An identifier (ASCII letter or "_", then letters, digits or "_"), optionally followed by
// "[" Index "]" at the end, Index being digits only, or identifier ":" identifier.
bool IsValidObjectName(std::string_view name);

// The view of a property object that borrowing code holds. It never owns the object, so it
// cannot be deleted through. Inherit it virtually: wider views (the display interface)
// extend it and share the one implementation.
class IPropertyObject {
 public:
  virtual void SetName(const std::string& value) = 0;
  virtual std::string GetName() const = 0;
  virtual int GetPropCount() = 0;
  virtual std::string GetPropName(int index) = 0;
  // The class an object-valued property refers to, by class name.
  virtual std::string GetPropClass(const std::string& propName) = 0;
  virtual std::string GetPropValue(const std::string& propName) = 0;
  virtual void SetPropValue(const std::string& propName, const std::string& value) = 0;
  virtual TPropKind GetPropKind(const std::string& propName) = 0;
  virtual int GetPropExtra(const std::string& propName, std::string& text) = 0;
  // Whether value is acceptable for the property; a check may normalise value.
  virtual bool CheckPropValue(const std::string& propName, std::string& value) = 0;

 protected:
  ~IPropertyObject() = default;
};

// Subclasses answer their own property names after the inherited ones, handle those names
// in each operation and pass every other name to the inherited operation.
class AbstractPropertyObject : public VObject, public virtual IPropertyObject {
 public:
  using NameChangeEvent = std::function<void(AbstractPropertyObject* sender,
                                             const std::string& oldName,
                                             const std::string& newName)>;

  AbstractPropertyObject() = default;

  std::string GetName() const final { return name_; }
  void SetOnNameChange(NameChangeEvent event) { onNameChange_ = std::move(event); }

  // The name property only: one property, of kind text, named "名称" whatever the index.
  int GetPropCount() override;
  TPropKind GetPropKind(const std::string& propName) override;
  std::string GetPropName(int index) override;
  std::string GetPropClass(const std::string& propName) override;
  std::string GetPropValue(const std::string& propName) override;
  void SetPropValue(const std::string& propName, const std::string& value) override;
  bool CheckPropValue(const std::string& propName, std::string& value) override;
  int GetPropExtra(const std::string& propName, std::string& text) override;
  // Changes the name when it differs (exact comparison) and then tells OnNameChange.
  void SetName(const std::string& value) override;

 private:
  std::string name_;
  NameChangeEvent onNameChange_;
};

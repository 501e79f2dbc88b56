#pragma once
// Property objects with a place on a design surface: a position, a size, two design marks
// and a child hierarchy. The defaults answer for an object without any of these; sprites
// override them with their real ones. Also the list of sprite classes a design tool offers.

#include <memory>
#include <string>
#include <vector>

#include "foundation/PropertyInterface.h"
#include "graphics/GraphicInter.h"

class AbstractDisplayPropertyObject;

// The display view of a property object: borrowed, never owning. Operations that hand a
// child over carry its ownership in a unique_ptr.
class IDisplayPropertyObject : public virtual IPropertyObject {
 public:
  virtual int GetLeft() = 0;
  virtual void SetLeft(int x) = 0;
  virtual int GetTop() = 0;
  virtual void SetTop(int y) = 0;
  virtual int GetDisplayWidth() = 0;
  virtual void SetDisplayWidth(int w) = 0;
  virtual int GetDisplayHeight() = 0;
  virtual void SetDisplayHeight(int h) = 0;
  // The object's frame and its "name: class" label, as a design surface shows it.
  virtual void DrawDesignFrame(AbstractSurface& surface) = 0;
  virtual bool GetDesignFlag2() = 0;
  virtual void SetDesignFlag2(bool b) = 0;
  virtual bool GetDesignFlag1() = 0;
  virtual void SetDesignFlag1(bool b) = 0;
  virtual void GetDesignText(std::string& text) = 0;
  virtual void DesignChanged() = 0;
  virtual bool CanHaveChildren() = 0;
  // Null without a parent.
  virtual IDisplayPropertyObject* GetParentObject() = 0;
  virtual int GetChildCount() = 0;
  // Null for an index out of range.
  virtual IDisplayPropertyObject* GetChildObject(int index) = 0;
  // Takes the child (leaving the pointer empty) when the object accepts it as its last
  // child; otherwise the caller keeps it.
  virtual void AddChildObject(std::unique_ptr<AbstractDisplayPropertyObject>& child) = 0;
  // Frees a child of this object.
  virtual void DeleteChildObject(IDisplayPropertyObject* child) = 0;
  // Takes a child out without freeing it; the caller owns what comes back.
  virtual std::unique_ptr<AbstractDisplayPropertyObject> DetachChildObject(
      IDisplayPropertyObject* child) = 0;
  virtual void SetChildObjectIndex(IDisplayPropertyObject* child, int index) = 0;

 protected:
  ~IDisplayPropertyObject() = default;
};

class AbstractDisplayPropertyObject : public AbstractPropertyObject,
                                      public virtual IDisplayPropertyObject {
 public:
  AbstractDisplayPropertyObject() = default;

  int GetLeft() override { return left_; }
  void SetLeft(int x) override { left_ = x < 0 ? 0 : x; }
  int GetTop() override { return top_; }
  void SetTop(int y) override { top_ = y < 0 ? 0 : y; }
  int GetDisplayWidth() override { return 32; }
  void SetDisplayWidth(int) override {}
  int GetDisplayHeight() override { return 32; }
  void SetDisplayHeight(int) override {}
  // A bevel of depth 50 round the display rectangle, the label twice at (left + 2, top + 2):
  // bold in black, then normal in white.
  void DrawDesignFrame(AbstractSurface& surface) override;
  bool GetDesignFlag2() override { return designFlag2_; }
  void SetDesignFlag2(bool b) override { designFlag2_ = b; }
  bool GetDesignFlag1() override { return designFlag1_; }
  void SetDesignFlag1(bool b) override { designFlag1_ = b; }
  void GetDesignText(std::string& text) override { text.clear(); }
  void DesignChanged() override {}
  bool CanHaveChildren() override { return false; }
  IDisplayPropertyObject* GetParentObject() override { return nullptr; }
  int GetChildCount() override { return 0; }
  IDisplayPropertyObject* GetChildObject(int) override { return nullptr; }
  void AddChildObject(std::unique_ptr<AbstractDisplayPropertyObject>&) override {}
  void DeleteChildObject(IDisplayPropertyObject*) override {}
  std::unique_ptr<AbstractDisplayPropertyObject> DetachChildObject(
      IDisplayPropertyObject*) override {
    return nullptr;
  }
  void SetChildObjectIndex(IDisplayPropertyObject*, int) override {}

 private:
  int left_ = 0;
  int top_ = 0;
  bool designFlag1_ = false;
  bool designFlag2_ = false;
};

// What the registry keeps of a class: its name and whether it answers the display view.
struct TSpriteClassRef {
  std::string ClassName;
  bool Editable = false;
};

struct TClassRefData {
  std::string ClassName;
  std::string Caption;
  std::string IconFile;
  bool Editable = false;
};

// The sprite classes offered by a design tool, in registration order. One instance, made
// by the first registration and freed at program end.
class TSpriteReg {
 public:
  static void RegisterSpriteClass(const TSpriteClassRef& spriteClass, const std::string& caption,
                                  const std::string& iconFile);
  // The instance, made when needed.
  static TSpriteReg& Instance();

  void Clear();
  const std::vector<TSpriteClassRef>& Classes() const { return classes_; }
  const std::vector<TClassRefData>& Entries() const { return entries_; }

 private:
  std::vector<TSpriteClassRef> classes_;
  std::vector<TClassRefData> entries_;
};

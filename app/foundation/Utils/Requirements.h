/*
 * Checks arguments by throwing, and values by recording whether they meet a list of requirements.
 * A new value in a ConstrainedObject goes through TestValidity, which runs each requirement's
 * Test, combines the results and collects the messages, before listeners are told. Requirements
 * are held by shared pointer and remember their latest test, so one used by two objects reflects
 * whichever was tested last; each object keeps its own copy of the outcome.
 */
#pragma once
// Argument contracts, and values that are valid only while all their requirements hold,
// with one tab-indented line of error text per failed requirement.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/Extensions/ObjectExtensions.h"

namespace Varnok {

class Contract {
 public:
  class ContractException : public std::runtime_error {
   public:
    ContractException() : std::runtime_error("") {}
    explicit ContractException(const std::string& message) : std::runtime_error(message) {}
  };

  static void Requires(bool isTrue) {
    if (!isTrue) throw ContractException();
  }
  static void Requires(bool isTrue, const std::string& message) {
    if (!isTrue) throw ContractException(message);
  }
  // E must be constructible without arguments, and with a message when one is given.
  template <class E>
  static void Requires(bool isTrue, const std::optional<std::string>& message) {
    if (isTrue) return;
    // An exception type that takes no string loses the message and is thrown with its default
    // constructor.
    if constexpr (std::is_constructible_v<E, std::string>) {
      if (message) throw E(*message);
    }
    throw E();
  }
  // Pointers are "none" when null; a none list (nullptr) is not checked.
  static void RequiresNonNull(const std::vector<const void*>* list);
  static void RequiresNonEmpty(const std::vector<std::optional<std::string>>* list);
  template <class T>
  static void RequiresNonNull(const T&, const std::string&) {}
  template <class T>
  static void RequiresComponent(const T&) {}
  template <class T>
  static void RequiresComponents(const T&) {}
};

// The texts are returned by reference to the object's own members, so copy them if they must
// outlast the next test.
class IVerifiable {
 public:
  virtual ~IVerifiable() = default;
  virtual bool IsValid() const = 0;
  virtual const std::string& InvalidityError() const = 0;
  virtual const std::optional<std::string>& InvalidityWarning() const = 0;
};

template <class T>
class Requirement : public IVerifiable {
 public:
  bool IsValid() const override { return isValid_; }
  const std::string& InvalidityError() const override { return error_; }
  const std::optional<std::string>& InvalidityWarning() const override { return warning_; }

  // The base refuses every value; a derived class supplies the rule and should call
  // SetInvalidityError before returning false.
  virtual bool IsRequirementMet(const T& /*arg*/) { return false; }

  void Test(const T& arg) {
    // Cleared first because a requirement sets text on failure and does not remove it on success.
    error_.clear();
    bool met = false;
    try {
      met = IsRequirementMet(arg);
    } catch (...) {
      met = false;
    }
    isValid_ = met;
  }

 protected:
  void SetInvalidityError(std::string e) { error_ = std::move(e); }
  // False until the first Test, so an untested requirement is not valid.
  bool isValid_ = false;
  std::string error_;
  std::optional<std::string> warning_;
};

using NullableString = std::optional<std::string>;

// Fixes the argument to nullable text. The factories return a new object per call, so separate
// calls do not share test results.
class StringRequirement : public Requirement<NullableString> {
 public:
  static std::shared_ptr<StringRequirement> NotEmptyNorNull();
  static std::shared_ptr<StringRequirement> DoesNotContain(const std::vector<std::string>& forbiddenElements);
  static std::shared_ptr<StringRequirement> DoesNotContain(const std::vector<char>& forbiddenElements);
};

std::string TrimTrailingBlanks(std::string s);

template <class T>
class ConstrainedObject : public IVerifiable {
 public:
  using RequirementList = std::vector<std::shared_ptr<Requirement<T>>>;
  engine::Delegate<void(const T&)> E_OnValueChanged;

  explicit ConstrainedObject(const RequirementList* requirements = nullptr) {
    if (requirements) requirements_ = *requirements;
    isValid_ = true;
    // During construction this virtual call reaches the version in this class, not an override in
    // a derived one. The value tested is T{}.
    TestValidity();
  }
  virtual ~ConstrainedObject() = default;

  // Final, so a derived class influences these answers through TestValidity and
  // GenerateInvalidityInfo.
  bool IsValid() const final { return isValid_; }
  const std::string& InvalidityError() const final { return error_; }
  const std::optional<std::string>& InvalidityWarning() const final { return warning_; }

  const T& argument() const { return argument_; }
  void SetArgument(T value) {
    // An equal value is skipped only when the current one is not null: "a" over "a" does nothing,
    // while null over null tests again and raises the event.
    if (HasValue(argument_) && argument_ == value) return;
    argument_ = std::move(value);
    TestValidity();
    // Raised after the test, so a listener already sees the validity and error text of the new
    // value.
    ActionExtentions::InvokeIfNotNull(E_OnValueChanged, argument_);
  }

  // A none list throws before anything changes.
  virtual void AddRequirements(const RequirementList* requirements) {
    if (!requirements) throw NullReferenceError();
    requirements_.insert(requirements_.end(), requirements->begin(), requirements->end());
    TestValidity();
  }
  virtual void ClearRequirements() {
    requirements_.clear();
    TestValidity();
  }

 protected:
  virtual void TestValidity() {
    isValid_ = true;
    // Does not stop at the first failure, so every failed requirement can contribute its line. An
    // empty list leaves the value valid.
    for (auto& r : requirements_) {
      r->Test(argument_);
      isValid_ = r->IsValid() && isValid_;
    }
    GenerateInvalidityInfo();
  }
  virtual void GenerateInvalidityInfo() {
    error_.clear();
    // Relies on isValid_ being settled first, which is why TestValidity calls this last.
    if (isValid_) return;
    std::string text;
    for (auto& r : requirements_)
      if (!r->InvalidityError().empty()) text += "\t" + r->InvalidityError() + "\n";
    error_ = TrimTrailingBlanks(text);
  }

  static bool HasValue(const T& v) {
    // Chosen at compile time: optional-like types are asked directly, pointer-like types are
    // compared with nullptr, and others, such as int, always count as having a value.
    if constexpr (requires { v.has_value(); }) return v.has_value();
    else if constexpr (requires { v == nullptr; }) return v != nullptr;
    else return true;
  }

  T argument_{};
  RequirementList requirements_;
  bool isValid_ = true;
  std::string error_;
  std::optional<std::string> warning_;
};

class ConstrainedLabel : public ConstrainedObject<NullableString> {
 public:
  ConstrainedLabel(std::string label, NullableString value,
                   const std::vector<std::shared_ptr<StringRequirement>>* stringRequirements);
  // Changing the label does not rebuild an existing error text; the new name appears after the
  // next test.
  std::string Label;
  const NullableString& Value() const { return argument(); }
  void SetValue(NullableString v) { SetArgument(std::move(v)); }
  // Null and empty text both come out as "", so use Value to tell them apart.
  std::string ToString() const { return argument().value_or(""); }

 protected:
  void GenerateInvalidityInfo() override;
};

}  // namespace Varnok

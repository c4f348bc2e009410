/*
 * Implements the list contracts, the two built-in string requirements and the labelled value. A
 * requirement reports failure by returning false and leaving its message in its own error text,
 * which the label then gathers under its name.
 */
#include "foundation/Utils/Requirements.h"

namespace Varnok {

void Contract::RequiresNonNull(const std::vector<const void*>* list) {
  if (!list) return;
  for (size_t i = 0; i < list->size(); ++i)
    if (!(*list)[i]) throw ContractException("Unexpected null value passed for parameter #" + std::to_string(i));
}

void Contract::RequiresNonEmpty(const std::vector<std::optional<std::string>>* list) {
  // Unlike RequiresNonNull, a null list is itself an error here.
  if (!list) throw NullReferenceError();
  for (size_t i = 0; i < list->size(); ++i)
    if (!(*list)[i] || (*list)[i]->empty()) throw ContractException("Empty string value! Param index: " + std::to_string(i));
}

namespace {

class NotEmptyNorNullRequirement : public StringRequirement {
 public:
  bool IsRequirementMet(const NullableString& s) override {
    if (s && !s->empty()) return true;
    SetInvalidityError("String is null or empyt");
    return false;
  }
};

class DoesNotContainRequirement : public StringRequirement {
 public:
  explicit DoesNotContainRequirement(std::vector<std::string> f) : forbiddenElements(std::move(f)) {}
  bool IsRequirementMet(const NullableString& s) override {
    // Null and empty text pass; combine this with NotEmptyNorNull to refuse them.
    if (!s || s->empty()) return true;
    std::string found;
    for (auto& e : forbiddenElements) {
      // Collects every match for the message: "a/b?" with "/" and "?" forbidden gives "/, ?".
      if (s->find(e) != std::string::npos) found += (found.empty() ? "" : ", ") + e;
    }
    // Found text cannot stand in for this flag: an empty forbidden element matches any string but
    // adds nothing to found.
    bool any = false;
    for (auto& e : forbiddenElements) any = any || s->find(e) != std::string::npos;
    if (!any) return true;
    SetInvalidityError("String contains forbidden characters: " + found);
    return false;
  }
  std::vector<std::string> forbiddenElements;
};

}  // namespace

std::shared_ptr<StringRequirement> StringRequirement::NotEmptyNorNull() { return std::make_shared<NotEmptyNorNullRequirement>(); }

std::shared_ptr<StringRequirement> StringRequirement::DoesNotContain(const std::vector<std::string>& f) {
  return std::make_shared<DoesNotContainRequirement>(f);
}

std::shared_ptr<StringRequirement> StringRequirement::DoesNotContain(const std::vector<char>& f) {
  std::vector<std::string> s;
  for (char c : f) s.emplace_back(1, c);
  return std::make_shared<DoesNotContainRequirement>(s);
}

// Tabs are not trimmed, and leading characters stay, so the indent of the first error line
// survives.
std::string TrimTrailingBlanks(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

ConstrainedLabel::ConstrainedLabel(std::string label, NullableString value,
                                   const std::vector<std::shared_ptr<StringRequirement>>* stringRequirements)
    : ConstrainedObject<NullableString>(nullptr) {
  Label = std::move(label);
  // The value is set while no requirements are attached, and they are added below without a test.
  // A new label therefore reports valid until SetValue, AddRequirements or ClearRequirements tests
  // it.
  SetValue(std::move(value));
  isValid_ = true;
  requirements_.clear();
  if (stringRequirements)
    for (auto& r : *stringRequirements) requirements_.push_back(r);
}

void ConstrainedLabel::GenerateInvalidityInfo() {
  error_.clear();
  if (isValid_) return;
  // A failed label "Name" reads "Name:", then one indented line per message. If the failed
  // requirements left no message, "Name:" alone remains.
  std::string text = Label + ":\n";
  for (auto& r : requirements_)
    if (!r->InvalidityError().empty()) text += "\t" + r->InvalidityError() + "\n";
  error_ = TrimTrailingBlanks(text);
}

}  // namespace Varnok

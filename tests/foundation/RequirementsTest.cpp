/*
 * Covers argument checks that throw, and values that test themselves against a list of rules. A
 * failed Contract check raises an exception at once, while a constrained value accepts the input
 * and reports through IsValid and InvalidityError. The text is built from what each failing rule
 * sets, and a label puts its name in front. The local rules count their tests, stay silent or
 * throw, to show how the list is worked through.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Utils/Requirements.h"

using namespace Varnok;

namespace {

// Only ContractException is caught; another type escapes and fails the test. The fixed text at the
// end tells "nothing thrown" apart from an exception with an empty message, as Requires(false)
// gives.
template <class F>
std::string ContractMessage(F&& f) {
  try {
    f();
  } catch (const Contract::ContractException& e) {
    return e.what();
  }
  return "<no error>";
}

TEST(Contracts, ChecksRaiseContractExceptionsWithFixedMessages) {
  EXPECT_EQ(ContractMessage([] { Contract::Requires(false); }), "");
  EXPECT_EQ(ContractMessage([] { Contract::Requires(false, "must hold"); }), "must hold");
  EXPECT_NO_THROW(Contract::Requires(true, "must hold"));

  int a = 0;
  // Nulls at indexes 1 and 2: the message names the first one, counted from zero. The list pointer
  // itself may be null here, unlike in RequiresNonEmpty.
  std::vector<const void*> list{&a, nullptr, nullptr};
  EXPECT_EQ(ContractMessage([&] { Contract::RequiresNonNull(&list); }), "Unexpected null value passed for parameter #1");
  EXPECT_NO_THROW(Contract::RequiresNonNull(nullptr));

  // The empty string at index 2 is reported before the missing one at index 3 is reached.
  std::vector<std::optional<std::string>> texts{"a", "b", std::string(), std::nullopt};
  EXPECT_EQ(ContractMessage([&] { Contract::RequiresNonEmpty(&texts); }), "Empty string value! Param index: 2");
  EXPECT_THROW(Contract::RequiresNonEmpty(nullptr), NullReferenceError);
}

// Two constructors with different texts, so the caught message shows which one Requires used.
struct StateError : std::runtime_error {
  StateError() : std::runtime_error("default text") {}
  explicit StateError(const std::string& m) : std::runtime_error(m) {}
};

TEST(Contracts, RequiresOfAnErrorTypeCarriesTheMessageWhenGiven) {
  auto text = [](const std::optional<std::string>& message) -> std::string {
    try {
      Contract::Requires<StateError>(false, message);
    } catch (const StateError& e) {
      return e.what();
    }
    return "<no error>";
  };
  EXPECT_EQ(text(std::string("bad state")), "bad state");
  EXPECT_EQ(text(std::nullopt), "default text");
  // std::bad_alloc cannot be built from a string, so the message is lost and only the type is
  // checked.
  EXPECT_THROW(Contract::Requires<std::bad_alloc>(false, std::string("dropped")), std::bad_alloc);
  EXPECT_NO_THROW(Contract::Requires<StateError>(true, std::nullopt));
}

// A rule that counts its tests and fails without a text.
struct Silent : Requirement<NullableString> {
  // Shows whether the rule ran even though another rule in the list failed.
  int tests = 0;
  bool IsRequirementMet(const NullableString&) override {
    ++tests;
    return false;
  }
};
// The text set before the exception must survive it and appear in the error text.
struct Throwing : Requirement<NullableString> {
  bool IsRequirementMet(const NullableString&) override {
    SetInvalidityError("set before failing");
    throw std::runtime_error("rule broke");
  }
};

using Rules = ConstrainedObject<NullableString>::RequirementList;

TEST(Constrained, ErrorTextHasOneTabbedLinePerFailedRuleAndEveryRuleIsTested) {
  auto silent = std::make_shared<Silent>();
  Rules rules{StringRequirement::NotEmptyNorNull(), silent, StringRequirement::DoesNotContain(std::vector<char>{'/', '?'})};
  ConstrainedObject<NullableString> value(&rules);
  EXPECT_FALSE(value.IsValid());
  EXPECT_EQ(value.InvalidityError(), "\tString is null or empyt");

  value.SetArgument(std::string("a?b/c"));
  EXPECT_FALSE(value.IsValid());
  EXPECT_EQ(value.InvalidityError(), "\tString contains forbidden characters: /, ?");
  // One test for the initial none and one for "a?b/c": reading both IsValid and InvalidityError
  // does not test a value twice.
  EXPECT_EQ(silent->tests, 2);
  EXPECT_FALSE(value.InvalidityWarning().has_value());

  value.ClearRequirements();
  EXPECT_TRUE(value.IsValid());
  EXPECT_EQ(value.InvalidityError(), "");
}

TEST(Constrained, TwoFailingRulesGiveTwoLinesWithoutATrailingLineFeed) {
  Rules rules{StringRequirement::DoesNotContain(std::vector<std::string>{"a"}),
              StringRequirement::DoesNotContain(std::vector<std::string>{"b", "z"})};
  ConstrainedObject<NullableString> value(&rules);
  // Holds a and b but no z, so the second line names b alone: the message lists the strings found,
  // not all that are forbidden.
  value.SetArgument(std::string("ab "));
  EXPECT_EQ(value.InvalidityError(),
            "\tString contains forbidden characters: a\n\tString contains forbidden characters: b");
}

TEST(Constrained, ARuleThatThrowsCountsAsNotMet) {
  Rules rules{std::make_shared<Throwing>()};
  ConstrainedObject<NullableString> value(&rules);
  EXPECT_NO_THROW(value.SetArgument(std::string("v")));
  EXPECT_FALSE(value.IsValid());
  EXPECT_EQ(value.InvalidityError(), "\tset before failing");
}

TEST(Constrained, ValueChangedIsRaisedOnlyForChangesAndNoneOverNone) {
  ConstrainedObject<NullableString> value;
  std::vector<NullableString> seen;
  value.E_OnValueChanged += [&](const NullableString& v) { seen.push_back(v); };
  value.SetArgument(std::string("x"));
  value.SetArgument(std::string("x"));
  value.SetArgument(std::nullopt);
  value.SetArgument(std::nullopt);
  // Four calls raise three events: the repeated "x" is silent, but setting none over none raises
  // again.
  EXPECT_EQ(seen, (std::vector<NullableString>{"x", std::nullopt, std::nullopt}));
}

TEST(Constrained, AddingNoneFailsBeforeAnythingChanges) {
  auto silent = std::make_shared<Silent>();
  Rules rules{silent};
  ConstrainedObject<NullableString> value;
  EXPECT_THROW(value.AddRequirements(nullptr), NullReferenceError);
  EXPECT_TRUE(value.IsValid());
  value.AddRequirements(&rules);
  EXPECT_FALSE(value.IsValid());
  EXPECT_EQ(value.InvalidityError(), "");  // failing rules that set no text
  // Adding the rule and reading the outcome cost a single test, and the rejected null list added
  // none.
  EXPECT_EQ(silent->tests, 1);
}

TEST(Constrained, ANewLabelIsValidUntilItsValueChanges) {
  std::vector<std::shared_ptr<StringRequirement>> rules{StringRequirement::NotEmptyNorNull()};
  ConstrainedLabel label("Name", std::string(), &rules);
  // The empty string would break the rule, but the initial value is not judged until SetValue
  // changes it.
  EXPECT_TRUE(label.IsValid());
  EXPECT_EQ(label.InvalidityError(), "");

  label.SetValue(std::string("Ann"));
  EXPECT_TRUE(label.IsValid());
  EXPECT_EQ(label.ToString(), "Ann");
  label.SetValue(std::string());
  EXPECT_FALSE(label.IsValid());
  EXPECT_EQ(label.InvalidityError(), "Name:\n\tString is null or empyt");

  Rules silent{std::make_shared<Silent>()};
  ConstrainedLabel quiet("Quiet", std::string("v"), nullptr);
  quiet.AddRequirements(&silent);
  EXPECT_FALSE(quiet.IsValid());
  // The name heading appears for a failed label even when no rule supplied a text, and then has no
  // line feed after it.
  EXPECT_EQ(quiet.InvalidityError(), "Quiet:");
}

}  // namespace

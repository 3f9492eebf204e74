// The user's UI languages on POSIX, read from the environment as gettext reads it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "system/ui_languages.h"

namespace {

// One case's values for the four variables. nullopt leaves a variable unset, while an empty string
// sets it to empty text, and the cases need both. The nullopt defaults let a case name just the
// variables it is about.
struct Environment {
  std::optional<std::string> language = std::nullopt, lc_all = std::nullopt, lc_messages = std::nullopt,
                             lang = std::nullopt;
};

// Sets the four variables (unset where none) for one case; restores them at its end.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const Environment& environment) {
    for (const char* name : kNames) {
      const char* value = getenv(name);
      // The value is copied into a string because the pointer getenv returns may no longer hold
      // once Set changes the environment.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    Set("LANGUAGE", environment.language);
    Set("LC_ALL", environment.lc_all);
    Set("LC_MESSAGES", environment.lc_messages);
    Set("LANG", environment.lang);
  }
  ~ScopedEnvironment() {
    // saved_ was filled in the order of kNames, so the same index pairs each name with its old
    // value.
    for (std::size_t i = 0; i < std::size(kNames); ++i) Set(kNames[i], saved_[i]);
  }

 private:
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST(PreferredUiLanguagesTest, AsGettextReadsTheEnvironment) {
  using List = std::vector<std::string>;
  // The list case shows the most at once: "sv:de_AT::pt_BR" is split at the colons, the empty item
  // between the doubled colons is dropped, and LANG's en_US.UTF-8 follows as the fourth entry.
  // C.UTF-8 and POSIX both come back as plain C.
  const struct Case {
    const char* what;
    Environment environment;
    List expected;
  } cases[] = {
      {"nothing set: the C locale", {}, {"C"}},
      {"LANG alone", {.lang = "de_DE.UTF-8"}, {"de_DE.UTF-8"}},
      {"LC_MESSAGES before LANG", {.lc_messages = "ja_JP.UTF-8", .lang = "de_DE.UTF-8"}, {"ja_JP.UTF-8"}},
      {"LC_ALL before both", {.lc_all = "fr_FR", .lc_messages = "ja_JP", .lang = "de_DE"}, {"fr_FR"}},
      {"an empty variable counts as unset",
       {.lc_all = "", .lc_messages = "", .lang = "ru_RU.UTF-8"},
       {"ru_RU.UTF-8"}},
      {"LANGUAGE's list first, then the locale",
       {.language = "sv:de_AT::pt_BR", .lang = "en_US.UTF-8"},
       {"sv", "de_AT", "pt_BR", "en_US.UTF-8"}},
      {"LANGUAGE under the C locale counts for nothing", {.language = "de", .lang = "C"}, {"C"}},
      {"nor under C.UTF-8", {.language = "de", .lang = "C.UTF-8"}, {"C"}},
      {"nor under POSIX", {.language = "de", .lc_all = "POSIX"}, {"C"}},
      {"nor without any locale", {.language = "de"}, {"C"}},
      {"a locale named like C is not C", {.lang = "ca_ES.UTF-8"}, {"ca_ES.UTF-8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives for one pass of the loop, so the variables are restored before the next case saves
    // them.
    const ScopedEnvironment environment(c.environment);
    EXPECT_EQ(sys::PreferredUiLanguages(), c.expected);
  }
}

}  // namespace

#pragma once
// The forms library's own option button (MSForms), which some dialogs use in
// place of the intrinsic one: it belongs to the group its GroupName names,
// whatever its container; options with an empty GroupName group by
// container, as the intrinsic ones do. Selecting one clears the others of
// its group. Setting Value to True in code raises Click as a person's click
// does; an option that is selected already raises nothing. (The forms
// library's check box is in fm_check_box.h.)

#include <string>
#include <string_view>

#include "platform/forms/controls.h"

namespace platform::forms::msforms {

struct OptionButtonProperties {
  std::string groupName;
};

class OptionButton : public Designed<OptionButtonProperties, Option> {
 public:
  std::string_view TypeName() const override { return "MSForms.OptionButton"; }
  const std::string& GroupName() const { return props_.groupName; }
  void GroupName(std::string value) {
    props_.groupName = std::move(value);
    Changed();
  }
  // As the intrinsic option's, with " group NAME" after a group name.
  std::string Describe() const override;

 protected:
  bool SameGroup(const Option& other) const override;
};

}  // namespace platform::forms::msforms

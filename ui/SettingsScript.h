#pragma once
// Cleans what is typed into a text field of the menus, edit by edit, and writes the clean text back into the field.
//
// A name field keeps the ASCII letters and spaces (any other ASCII whitespace becomes a space; digits, punctuation
// and letters beyond ASCII go), loses its leading spaces and is cut to `maxNameLength` characters; every edit then
// becomes the player's display name at once: stored under "userName" and shown on every name label of the menu
// controller. An age field keeps the digits, drops leading zeros (no one is aged zero) and is cut to
// `maxAgeLength`; the age is neither stored nor used. Both filters leave a clean text as it is.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/gui/Widgets.h"

namespace lr {

class SettingsScript : public Component {
public:
    Ref<InputField> inputField;  // the field this component cleans
    int32_t maxNameLength = 12;  // longest name kept, in characters
    int32_t maxAgeLength = 4;    // longest age kept, in characters
    bool isName = false;         // the field is a name field
    bool isAge = false;          // the field is an age field

    // The field's value-changed event, with its new text (name first when both are set).
    void ValidateNameInput(const std::string& input);
    void ValidateAgeInput(const std::string& input);

    // The filters themselves.
    static std::string CleanName(std::string_view input, int32_t maxLength);
    static std::string CleanAge(std::string_view input, int32_t maxLength);

    void OnCreate() override;
};

}  // namespace lr

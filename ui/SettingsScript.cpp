/*
 * Filters the text of a settings input field as a name or as an age. OnCreate hooks the field's
 * change callback, which hands each new text to the validators chosen by isName and isAge, and
 * these write the cleaned text back. A name also goes on to UIManager and the profile, while an
 * age stays in the field.
 */
#include "ui/SettingsScript.h"

#include "game/ProfileKeys.h"
#include "platform/core/EventLog.h"
#include "platform/services/Profile.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// Drops everything but ASCII letters and inner spaces: "4 Al-3 B" becomes "Al B".
std::string SettingsScript::CleanName(std::string_view input, int32_t maxLength) {
    std::string name;
    name.reserve(input.size());
    for (const char c : input) {
        if (IsAsciiLetter(c)) {
            name.push_back(c);
        } else if (IsAsciiSpace(c) && !name.empty()) {
            // A name is one line: every kind of space reads as a space; none leads.
            name.push_back(' ');
        }
    }
    // Cuts after filtering, so dropped characters don't count towards the limit; a negative
    // maxLength means no limit.
    if (maxLength >= 0 && name.size() > static_cast<size_t>(maxLength)) name.resize(static_cast<size_t>(maxLength));
    return name;
}

std::string SettingsScript::CleanAge(std::string_view input, int32_t maxLength) {
    std::string age;
    age.reserve(input.size());
    for (const char c : input) {
        // Zeros are dropped only until a digit is kept: "007" gives "7", "105" stays, "0" gives an
        // empty string.
        if (c >= '0' && c <= '9' && !(c == '0' && age.empty())) age.push_back(c);
    }
    if (maxLength >= 0 && age.size() > static_cast<size_t>(maxLength)) age.resize(static_cast<size_t>(maxLength));
    return age;
}

void SettingsScript::OnCreate() {
    InputField* field = inputField.Get();
    if (!field || (!isName && !isAge)) return;
    Ref<SettingsScript> self(this);
    field->onValueChanged = [self](const std::string& text) {
        SettingsScript* script = self.Get();
        if (!script) return;
        // The handlers may write the field's text, which `text` may be: each works on its own copy.
        const std::string input = text;
        if (script->isName) script->ValidateNameInput(input);
        if (script->isAge) script->ValidateAgeInput(input);
    };
}

void SettingsScript::ValidateNameInput(const std::string& input) {
    InputField* field = inputField.Get();
    if (!field) return;
    field->text = CleanName(input, maxNameLength);
    UIManager* ui = UIManager::ins;
    if (!ui) return;
    // Must be worked out before userName and the key are written below; a missing key counts as a
    // change even if the name is the same.
    const bool changed = ui->userName != field->text || !Profile::HasKey(keys::kUserName);
    ui->userName = field->text;
    Profile::SetString(keys::kUserName, ui->userName);
    ui->UpdateNameValue();
    if (changed) EventLog::Emit("name", {{"text", std::string_view(ui->userName)}});
}

void SettingsScript::ValidateAgeInput(const std::string& input) {
    if (InputField* field = inputField.Get()) field->text = CleanAge(input, maxAgeLength);
}

}  // namespace lr

#include "tarn/framework/devtools/RedmineRecords.h"

namespace Engine {

using QV::Redmine::CustomField;

bool FieldCodec<CustomField>::Read(CustomField& out, const nlohmann::json& j, JsonReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected an object");
    // Filled apart from out, which stays untouched when a member cannot be read.
    CustomField field;
    auto member = [&](const char* key, auto& into) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        std::size_t mark = ctx.PushKey(key);
        if (!ReadValue(into, *it, ctx)) return false;
        ctx.Pop(mark);
        return true;
    };
    if (!member("id", field.id) || !member("name", field.name) || !member("multiple", field.multiple)) return false;
    if (auto it = j.find("value"); it != j.end() && !it->is_null()) {
        std::size_t mark = ctx.PushKey("value");
        if (it->is_string()) {
            field.value = it->get<std::string>();
            if (!field.value.empty()) field.values.push_back(field.value);
        } else if (it->is_array()) {
            // An array marks the field as multiple even without the flag, so Write gives an array
            // back.
            field.multiple = true;
            if (!ReadValue(field.values, *it, ctx)) return false;
            for (const std::string& v : field.values) {
                // The separator goes in only once there is text: ["a", "b"] becomes "a, b".
                if (!field.value.empty()) field.value += ", ";
                field.value += v;
            }
        } else {
            return ctx.Fail("expected a string or an array of strings");
        }
        ctx.Pop(mark);
    }
    out = std::move(field);
    return true;
}

nlohmann::json FieldCodec<CustomField>::Write(const CustomField& field, const JsonWriteContext&) {
    nlohmann::json j{{"id", field.id}, {"name", field.name}};
    if (field.multiple) {
        j["multiple"] = true;
        j["value"] = field.values;
    } else {
        j["value"] = field.value;
    }
    return j;
}

}  // namespace Engine

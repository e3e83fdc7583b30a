#include "vcl/layout.h"

#include "vcl/components.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace vcl {

using nlohmann::json;

namespace {

// Being noreturn, it can end a function that returns a value, as in parseColor and parseEnum,
// without a return after it.
[[noreturn]] void fail(const std::string& what)
{
    throw ELayoutError(what);
}

// Every key of `object` must be one of `allowed`: a misspelt property is an error.
void checkKeys(const json& object, const std::set<std::string>& allowed, const std::string& where)
{
    if (!object.is_object()) fail(where + ": expected an object");
    for (const auto& item : object.items())
        if (!allowed.count(item.key())) fail(where + ": unknown property \"" + item.key() + "\"");
}

// A missing key gives the fallback, but a key that is present with an unsuitable type is an error
// and does not fall back. The library's exception is translated here so that the message names the
// property.
template <class T>
T get(const json& object, const std::string& key, const std::string& where, T fallback)
{
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    try {
        return it->get<T>();
    } catch (const json::exception&) {
        fail(where + ": property \"" + key + "\" has the wrong type");
    }
}

template <class T>
T require(const json& object, const std::string& key, const std::string& where)
{
    if (!object.contains(key)) fail(where + ": property \"" + key + "\" is missing");
    // The key is known to exist here, so the T{} passed as fallback is not used.
    return get<T>(object, key, where, T{});
}

// When system is true, color holds only its default value, so both members have to be carried on
// together, as parseFont does.
struct ColorValue {
    bool system = false;  // the platform's own colour (button face, window text)
    TColor color{};
};

// Accepts a listed name, one of two system colours, or '#' with six hex digits; names are
// case-sensitive. "#FF8000" gives the bytes 255, 128 and 0, in the order of TColor's members.
ColorValue parseColor(const std::string& text, const std::string& where)
{
    static const std::pair<const char*, TColor> named[] = {
        {"clBlack", clBlack}, {"clWhite", clWhite}, {"clRed", clRed},
        {"clBlue", clBlue},   {"clGray", clGray}};
    for (const auto& [name, color] : named)
        if (text == name) return {false, color};
    if (text == "clBtnFace" || text == "clWindowText") return {true, {}};
    // The digit check has to come before stoi, which by itself would accept a sign or leading
    // space in a pair, such as "+1", and throw its own exception on other text.
    if (text.size() == 7 && text[0] == '#' &&
        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
        auto byte = [&](size_t i) { return static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)); };
        return {false, {byte(1), byte(3), byte(5)}};
    }
    fail(where + ": unknown colour \"" + text + "\"");
}

// Callers have to name E, because the compiler cannot deduce it from the nested braces of the
// value list.
template <class E>
E parseEnum(const std::string& text, std::initializer_list<std::pair<const char*, E>> values,
            const std::string& where)
{
    for (const auto& [name, value] : values)
        if (text == name) return value;
    fail(where + ": unknown value \"" + text + "\"");
}

// `font` comes in by value as the starting point, and properties absent from the object keep its
// values. A component that gives only "height" therefore keeps the form's font name and colour.
TFont parseFont(const json& object, const std::string& where, TFont font)
{
    checkKeys(object, {"name", "height", "color"}, where + ".font");
    font.Name = get<std::string>(object, "name", where, font.Name);
    font.Height = get<int>(object, "height", where, font.Height);
    // The flag and the colour are replaced together, so an explicit colour also switches off a
    // system colour inherited from the starting font.
    if (object.contains("color")) {
        ColorValue c = parseColor(get<std::string>(object, "color", where, ""), where);
        font.UseSystemColor = c.system;
        font.Color = c.color;
    }
    return font;
}

// An event of a component that the layout may bind: exactly one of the two targets is set.
struct EventSlot {
    const char* name;
    TNotifyEvent* notify = nullptr;
    TMouseEvent* mouse = nullptr;
};

}  // namespace

void LayoutReader::Apply(const std::string& formClass, const std::string& text)
{
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        fail("layout of " + formClass + " cannot be read: " + e.what());
    }
    const std::string where = "layout of " + formClass;
    checkKeys(root,
              {"class", "caption", "clientWidth", "clientHeight", "borderStyle", "position", "color",
               "transparentColor", "transparentColorValue", "cursor", "font", "components"},
              where);
    if (require<std::string>(root, "class", where) != formClass)
        fail(where + ": it describes class \"" + root["class"].get<std::string>() + "\"");

    FormParams params;
    params.caption = get<std::string>(root, "caption", where, "");
    params.clientWidth = require<int>(root, "clientWidth", where);
    params.clientHeight = require<int>(root, "clientHeight", where);
    params.borderStyle = parseEnum<TBorderStyle>(
        get<std::string>(root, "borderStyle", where, "bsSingle"),
        {{"bsSingle", TBorderStyle::bsSingle}, {"bsSizeToolWin", TBorderStyle::bsSizeToolWin}}, where);
    params.position = parseEnum<TPosition>(
        get<std::string>(root, "position", where, "poDesigned"),
        {{"poDesigned", TPosition::poDesigned}, {"poScreenCenter", TPosition::poScreenCenter}}, where);
    ColorValue background = parseColor(get<std::string>(root, "color", where, "clBtnFace"), where);
    params.useSystemColor = background.system;
    params.color = background.color;
    params.transparentColor = get<bool>(root, "transparentColor", where, false);
    params.transparentColorValue =
        parseColor(get<std::string>(root, "transparentColorValue", where, "clBlack"), where).color;
    if (root.contains("font")) params.font = parseFont(root["font"], where, params.font);
    const TCursor formCursor = parseEnum<TCursor>(
        get<std::string>(root, "cursor", where, "crDefault"),
        {{"crDefault", TCursor::crDefault}, {"crHandPoint", TCursor::crHandPoint}}, where);

    params.owner = owner_;

    form_.CreateNative(params);
    form_.SetCursor(formCursor);

    FormBindings bindings;
    form_.DeclareBindings(bindings);
    std::set<std::string> bound;

    const json& components = root.contains("components") ? root["components"] : json::array();
    if (!components.is_array()) fail(where + ": \"components\" must be a list");

    std::vector<TControl*> tabStops;
    for (const json& item : components) {
        const std::string name = require<std::string>(item, "name", where);
        const std::string kind = require<std::string>(item, "kind", where);
        const std::string at = where + ", " + name;
        if (bound.count(name)) fail(at + ": the name is used twice");

        static const std::set<std::string> common = {
            "name", "kind", "left", "top", "width", "height", "caption", "enabled", "visible",
            "tabOrder", "font", "cursor", "align", "events"};
        std::set<std::string> allowed = common;
        std::vector<EventSlot> events;

        TComponent* component = nullptr;
        if (kind == "TLabel") {
            allowed.insert({"wordWrap", "autoSize"});
            auto* c = form_.Create<TLabel>();
            c->SetWordWrap(get<bool>(item, "wordWrap", at, false));
            c->SetAutoSize(get<bool>(item, "autoSize", at, true));
            component = c;
        } else if (kind == "TButton") {
            auto* c = form_.Create<TButton>();
            events = {{"OnClick", &c->OnClick}};
            tabStops.push_back(c);
            component = c;
        } else if (kind == "TCheckBox") {
            allowed.insert("checked");
            auto* c = form_.Create<TCheckBox>();
            c->SetChecked(get<bool>(item, "checked", at, false));
            events = {{"OnClick", &c->OnClick}};
            tabStops.push_back(c);
            component = c;
        } else if (kind == "TScrollBar") {
            allowed.insert({"min", "max", "position", "pageSize", "smallChange", "largeChange"});
            auto* c = form_.Create<TScrollBar>();
            c->SetParams(get<int>(item, "min", at, 0), get<int>(item, "max", at, 100),
                         get<int>(item, "smallChange", at, 1), get<int>(item, "largeChange", at, 1),
                         get<int>(item, "pageSize", at, 0));
            c->SetPosition(get<int>(item, "position", at, 0));
            events = {{"OnChange", &c->OnChange}};
            tabStops.push_back(c);
            component = c;
        } else if (kind == "TComboBox") {
            allowed.insert({"items", "dropDownCount", "itemIndex"});
            auto* c = form_.Create<TComboBox>();
            c->SetItems(get<std::vector<std::string>>(item, "items", at, {}));
            c->SetDropDownCount(get<int>(item, "dropDownCount", at, 8));
            c->SetItemIndex(get<int>(item, "itemIndex", at, -1));
            events = {{"OnChange", &c->OnChange}};
            tabStops.push_back(c);
            component = c;
        } else if (kind == "TPanel") {
            allowed.insert("color");
            auto* c = form_.Create<TPanel>();
            c->SetColor(parseColor(get<std::string>(item, "color", at, "clBtnFace"), at).color);
            events = {{"OnClick", &c->OnClick}, {"OnMouseEnter", &c->OnMouseEnter},
                      {"OnMouseLeave", &c->OnMouseLeave}};
            component = c;
        } else if (kind == "TImage") {
            auto* c = form_.Create<TImage>();
            events = {{"OnMouseDown", nullptr, &c->OnMouseDown}};
            component = c;
        } else if (kind == "TColorDialog") {
            allowed = {"name", "kind", "color"};
            auto* c = form_.Create<TColorDialog>();
            c->Color = parseColor(get<std::string>(item, "color", at, "clBlack"), at).color;
            component = c;
        } else {
            fail(at + ": unknown kind \"" + kind + "\"");
        }
        checkKeys(item, allowed, at);
        component->Name = name;

        if (auto* control = dynamic_cast<TControl*>(component)) {
            TFont font = params.font;
            if (item.contains("font")) font = parseFont(item["font"], at, font);
            control->SetFont(font);
            control->SetBounds(get<int>(item, "left", at, 0), get<int>(item, "top", at, 0),
                               get<int>(item, "width", at, 0), get<int>(item, "height", at, 0));
            control->SetCaption(get<std::string>(item, "caption", at, ""));
            control->SetEnabled(get<bool>(item, "enabled", at, true));
            control->SetVisible(get<bool>(item, "visible", at, true));
            control->SetTabOrder(get<int>(item, "tabOrder", at, -1));
            control->SetCursor(parseEnum<TCursor>(
                get<std::string>(item, "cursor", at, "crDefault"),
                {{"crDefault", TCursor::crDefault}, {"crHandPoint", TCursor::crHandPoint}}, at));
            control->SetAlign(parseEnum<TAlign>(get<std::string>(item, "align", at, "alNone"),
                                                {{"alNone", TAlign::alNone}, {"alClient", TAlign::alClient}},
                                                at));
            // Made once every property is known: in place, with its text.
            control->CreateNative();
            form_.AddControl(control);
        }

        if (!bindings.Bind(name, component))
            fail(at + ": the form has no field of that name for a " + kind);
        bound.insert(name);

        // Events last, so that setting the properties above reaches no handler.
        if (item.contains("events")) {
            const json& bindingsOfItem = item["events"];
            std::set<std::string> slotNames;
            for (const EventSlot& slot : events) slotNames.insert(slot.name);
            checkKeys(bindingsOfItem, slotNames, at + ".events");
            for (const EventSlot& slot : events) {
                if (!bindingsOfItem.contains(slot.name)) continue;
                const std::string handlerName = get<std::string>(bindingsOfItem, slot.name, at, "");
                const FormBindings::Handler* handler = bindings.FindHandler(handlerName);
                if (!handler) fail(at + ": the form has no handler \"" + handlerName + "\"");
                const bool wantsMouse = slot.mouse != nullptr;
                if (wantsMouse != std::holds_alternative<TMouseEvent>(*handler))
                    fail(at + ": handler \"" + handlerName + "\" does not fit " + slot.name);
                if (wantsMouse)
                    *slot.mouse = std::get<TMouseEvent>(*handler);
                else
                    *slot.notify = std::get<TNotifyEvent>(*handler);
            }
        }
    }

    for (const std::string& field : bindings.FieldNames())
        if (!bound.count(field)) fail(where + ": component \"" + field + "\" is missing");

    // The keyboard order: controls with a place in it, by that place.
    std::erase_if(tabStops, [](TControl* c) { return c->TabOrder() < 0; });
    std::stable_sort(tabStops.begin(), tabStops.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    std::vector<NativeControl*> order;
    for (TControl* c : tabStops) order.push_back(c->Native());
    form_.Native()->setTabOrder(order);
}

}  // namespace vcl

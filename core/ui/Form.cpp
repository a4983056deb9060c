/*
 * Stores control state in maps keyed by id and tells every observer about each real change.
 * Setters create a control on first write and return early when the value is unchanged. Getters
 * never create a control and fall back to its defaults. List boxes are made on first request and
 * relay their own events as Change::List for their id.
 */
#include "ui/Form.h"

namespace qv {

const Form::Control* Form::Find(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

std::string Form::Text(int id) const {
    const Control* c = Find(id);
    return c ? c->text : std::string();
}

void Form::SetText(int id, const std::string& text) {
    Control& c = controls_[id];
    if (c.text == text) return;
    c.text = text;
    Notify(id, Change::Text);
}

bool Form::Checked(int id) const {
    const Control* c = Find(id);
    return c && c->checked;
}

void Form::SetChecked(int id, bool checked) {
    Control& c = controls_[id];
    if (c.checked == checked) return;
    c.checked = checked;
    Notify(id, Change::Checked);
}

bool Form::Enabled(int id) const {
    const Control* c = Find(id);
    // An unknown id counts as enabled, as a new Control would be.
    return !c || c->enabled;
}

void Form::SetEnabled(int id, bool enabled) {
    Control& c = controls_[id];
    if (c.enabled == enabled) return;
    c.enabled = enabled;
    Notify(id, Change::Enabled);
}

bool Form::Visible(int id) const {
    const Control* c = Find(id);
    return !c || c->visible;
}

void Form::SetVisible(int id, bool visible) {
    Control& c = controls_[id];
    if (c.visible == visible) return;
    c.visible = visible;
    Notify(id, Change::Visible);
}

const FontSpec* Form::Font(int id) const {
    const Control* c = Find(id);
    return c ? c->font.get() : nullptr;
}

void Form::SetFont(int id, const FontSpec& font) {
    // Always notifies, even when the new font equals the old one.
    controls_[id].font = std::make_unique<FontSpec>(font);
    Notify(id, Change::Font);
}

void Form::SetCaption(const std::string& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    Notify(0, Change::Caption);
}

ListBox& Form::List(int id, bool sorted, ListBox::Selection selection) {
    auto it = lists_.find(id);
    // Later calls return the existing list; the sorted and selection arguments then have no
    // effect.
    if (it != lists_.end()) return *it->second;
    auto list = std::make_unique<ListBox>(sorted, selection);
    // The Form owns the list, so the captured this stays valid for any event the list sends.
    list->AddObserver([this, id](const ListEvent&) { Notify(id, Change::List); });
    ListBox& ref = *list;
    lists_.emplace(id, std::move(list));
    return ref;
}

void Form::DropSoftBreaks(int id) {
    auto it = controls_.find(id);
    if (it == controls_.end()) return;
    std::string& text = it->second.text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Near the end compare sees fewer than three characters and does not match, so a partial
        // sequence is kept. For example "a\r\r\nb" becomes "ab".
        if (text.compare(i, 3, "\r\r\n") == 0) {
            // Skips two characters here; the loop's ++i skips the third.
            i += 2;
            continue;
        }
        out += text[i];
    }
    if (out != text) {
        text = out;
        Notify(id, Change::Text);
    }
}

int Form::AddObserver(Observer observer) {
    int token = nextToken_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void Form::RemoveObserver(int token) { observers_.erase(token); }

void Form::Notify(int id, Change change) {
    // Copy: an observer may add or remove observers while it runs.
    auto observers = observers_;
    for (auto& [token, observer] : observers)
        if (observer) observer(id, change);
}

}  // namespace qv

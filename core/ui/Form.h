#pragma once
// The state of one window: every control's text, check state, enabled and
// visible flags by control id, the caption, the list boxes and fonts. Views
// show a Form and write user edits back into it; the logic reads and writes
// only the Form.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/ListBox.h"

namespace qv {

struct FontSpec {
    std::string family;
    int height = 0;   // pixel height, as the window template gives it
    int weight = 400; // 400 normal, 700 bold
    bool italic = false;
};

class Form {
public:
    enum class Change { Text, Checked, Enabled, Visible, Caption, List, Font };
    // `id` is 0 for the caption.
    using Observer = std::function<void(int id, Change change)>;

    Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Text of a control; empty for an unknown id.
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    bool Checked(int id) const;
    void SetChecked(int id, bool checked);
    bool Enabled(int id) const;
    void SetEnabled(int id, bool enabled);
    bool Visible(int id) const;
    void SetVisible(int id, bool visible);
    const FontSpec* Font(int id) const;
    void SetFont(int id, const FontSpec& font);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // The list box with this id, created on first use.
    ListBox& List(int id, bool sorted = true, ListBox::Selection selection = ListBox::Selection::Single);
    bool HasList(int id) const { return lists_.count(id) != 0; }

    // A multi-line field keeps the user's own line breaks as CR LF; word
    // wrapping may have put soft breaks (CR CR LF) in between, which this drops.
    void DropSoftBreaks(int id);

    // Several observers (a view and, say, a test probe) may watch one Form.
    int AddObserver(Observer observer);
    void RemoveObserver(int token);

private:
    struct Control {
        std::string text;
        bool checked = false;
        bool enabled = true;
        bool visible = true;
        std::unique_ptr<FontSpec> font;
    };
    const Control* Find(int id) const;
    void Notify(int id, Change change);

    std::map<int, Control> controls_;
    std::map<int, std::unique_ptr<ListBox>> lists_;
    std::string caption_;
    std::map<int, Observer> observers_;
    int nextToken_ = 1;
};

}  // namespace qv

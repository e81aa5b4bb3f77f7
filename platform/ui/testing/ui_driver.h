#pragma once
// Drives real widgets as a user does (mouse clicks, keys), so tests go
// through the same Qt paths and raise the same events as a person at the
// console. User-interface thread only.
#include <functional>
#include <memory>

#include "platform/ui/window.h"

namespace hall::ui::drive {

enum class Mod { none, ctrl, shift };

// Lets pending events, posted writes and deferred deletions run.
void settle();
// Runs `fn` from the event loop soon: the way to act inside a modal window
// or box that is about to open.
void later(std::function<void()> fn);

void click(Control& c);                       // buttons, check boxes, radios, labels
void type(Control& c, const Text& text);      // keys into an edit box or editable combo
void press_key(Control& c, int qt_key);       // e.g. Qt::Key_Return
void press_enter(Control& c);
void choose(ComboBox& c, int index);          // the user picks an item
void click_row(ListView& l, int row, Mod m = Mod::none);
// Counts the rows put into `l` from now on. The counter outlives the list's
// window: a test reads it to tell that nothing reached a closed window
// (whose controls read empty whatever happened).
std::shared_ptr<const int> count_rows_inserted(ListView& l);
void double_click_row(ListView& l, int row);
void right_click_row(ListView& l, int row);
void right_click_empty(ListView& l);          // below the last row
void move_slider(Slider& s, int position);    // a drag to `position`
void select_tab(TabControl& t, int page);     // clicks the page's tab
void pick_date(DateBox& d, int year, int month, int day);
void click_toolbar(Toolbar& t, int index);
void choose(MenuItem& item);
void close(Window& w);                        // the window's close button
void minimise(Window& w);
void tray(Window& w, int type);               // as the tray icon reports it
// The popup menu on screen now, or nullptr.
Menu* shown_popup(Window& w);

}  // namespace hall::ui::drive

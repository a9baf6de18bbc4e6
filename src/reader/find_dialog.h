#pragma once

// The longest text the Find box takes: a bulletin line holds no more characters than this.
constexpr int findTextLength = 132;

// The text searched last in this run; the Find box starts with it.
extern char lastFindText[findTextLength + 1];

// The Find box: a text field that starts with `text`, and OK and Cancel. With OK (or Enter)
// the field's text is copied into `text` (findTextLength characters and a NUL at most) and the
// result is true; with Cancel (or Esc) `text` is left as it was.
bool showFindDialog(char* text);

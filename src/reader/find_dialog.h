#pragma once
#include "reader/find_text.h"

// The longest text the Find box takes: a bulletin line holds no more characters than this.
constexpr int findTextLength = 132;

// The Find box: a text field that starts with `text`, and OK and Cancel. With OK (or Enter)
// the field's text (findTextLength characters at most) becomes `text` and the result is true;
// with Cancel (or Esc) `text` is left as it was.
bool showFindDialog(FindText& text);
